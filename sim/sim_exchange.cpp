// One command reaching the phone, whichever front carried it: counted, answered into the
// queue, and the scripted faults of that command applied.
#include "sim/sim_internal.h"

namespace {

// Returns the first rule of this fault kind that has not fired yet and whose count equals its n,
// marking it done so it fires only once; a rule without a name compares against every command
// received, a named rule only against commands of that name, and the counts already include the
// command being handled.
SimFaultRule* dueFault(SimState& s, SimFault fault, const std::string& name) {
    for (SimFaultRule& rule : s.faults) {
        if (rule.done || rule.fault != fault) {
            continue;
        }
        // Example: "silent 3 READ" on the third READ sees nameCounts["READ"] == 3 and fires; a
        // command of another name gives 0, which matches no rule whose n counts from 1.
        int count = rule.name.empty() ? s.commandCount : rule.name == name ? s.nameCounts[name] : 0;
        if (count == rule.n) {
            rule.done = true;
            return &rule;
        }
    }
    return nullptr;
}

// Reparses the answer and rebuilds it with at most keep data bytes, so STX, RS and ETX stay well
// placed; keep 0 also drops the RS, as sim_buildFrame adds it only for data.
std::vector<uint8_t> shortened(const std::vector<uint8_t>& frame, size_t keep) {
    std::string name;
    std::vector<uint8_t> data;
    sim_parseFrame(frame.data(), frame.size(), &name, &data);
    if (data.size() > keep) {
        data.resize(keep);
    }
    return sim_buildFrame(name, data.data(), data.size());
}

} // namespace

int sim_receiveCommand(SimState& s, const uint8_t* frame, size_t length) {
    std::string name;
    std::vector<uint8_t> argument;
    sim_parseFrame(frame, length, &name, &argument);
    // Counted before any fault is checked, so dueFault sees this command as number N; an
    // unparsable frame counts under the empty name.
    s.commandCount++;
    s.nameCounts[name]++;
    // Returns before logging or answering, so the phone's state is untouched, though the command
    // stays counted.
    if (dueFault(s, SimFault::FailWrite, name)) {
        sim_logEvent(s, "write failed: " + name);
        return -1;
    }
    sim_logFrame(s, SimDirection::Out, frame, length);
    // The answer is built, with whatever sim_answerFrame does to the phone, before Silent is
    // checked, so a silent command is still carried out and only its answer is withheld.
    std::vector<uint8_t> reply = sim_answerFrame(s, frame, length);
    if (dueFault(s, SimFault::Silent, name)) {
        sim_logEvent(s, "no answer: " + name);
    } else {
        if (SimFaultRule* rule = dueFault(s, SimFault::ShortAnswer, name)) {
            reply = shortened(reply, size_t(rule->value));
        }
        sim_logFrame(s, SimDirection::In, reply.data(), reply.size());
        s.answers.push_back(std::move(reply));
    }
    // Checked after the answer is queued, so the phone leaves the bus right after taking the
    // command.
    if (dueFault(s, SimFault::Unplug, name)) {
        sim_setPlugged(s, false);
    }
    return 0;
}
