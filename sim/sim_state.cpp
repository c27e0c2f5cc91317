// The simulation's one state record, the bus events and the control operations.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/sim_internal.h"

namespace {

// Firmware and flex parts joined by ':', the form that the firmware and flex directives split.
constexpr char DefaultVersion[] = "R01.00.00_SIM:FLEX_SIM_01";

// Leaves the phone as it is when it has just come up in flash mode.
void restartPhone(SimState& s) {
    // Memory, faults and settings survive this. Only the loader state and queued answers are
    // reset, so an answer not yet read is lost.
    s.mode = SimMode::BootLoader;
    s.addressSet = false;
    s.mapPending = false;
    s.loaderWritten = false;
    s.answers.clear();
    s.leaveAfterAnswer = false;
}

// A directive from the environment that cannot be applied is said out loud: nobody else
// would notice that the scenario did not happen.
int applyOrComplain(SimState& s, const std::string& line) {
    // A failing line is printed and logged, and the callers go on with the following lines.
    if (sim_applyDirective(s, line) == 0) {
        return 0;
    }
    fprintf(stderr, "simulated phone: directive not understood: %s\n", line.c_str());
    sim_logEvent(s, "directive not understood: " + line);
    return -1;
}

int loadEnvironmentLocked(SimState& s) {
    // Each step's failure prints a note and sets the result to -1, and the later steps still run.
    int result = 0;
    if (const char* path = getenv("VANTREL_SIM_LOG"); path && *path) {
        // The wire log opens for appending, so successive runs add to one file.
        s.logFile = fopen(path, "a");
        if (s.logFile == nullptr) {
            fprintf(stderr, "simulated phone: cannot write the wire log %s\n", path);
            result = -1;
        }
    }

    if (const char* path = getenv("VANTREL_SIM_STATE"); path && *path) {
        SimMemory file;
        // The current memory is replaced only when the file opened.
        if (sim_memoryOpenFile(file, path) == 0) {
            sim_memoryClose(s.memory);
            s.memory = file;
        } else {
            fprintf(stderr, "simulated phone: cannot use the state file %s\n", path);
            result = -1;
        }
    }
    if (const char* path = getenv("VANTREL_SIM_SCENARIO"); path && *path) {
        std::ifstream in(path);
        // An unreadable scenario is reported, and the loop below then reads no line.
        if (!in) {
            fprintf(stderr, "simulated phone: cannot read the scenario %s\n", path);
            result = -1;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (applyOrComplain(s, line) != 0) {
                result = -1;
            }
        }
    }
    if (const char* text = getenv("VANTREL_SIM_SET"); text && *text) {
        std::stringstream in(text);
        std::string line;
        // VANTREL_SIM_SET holds directives separated by ';'. They are applied after the scenario
        // file, so they have the last word.
        while (std::getline(in, line, ';')) {
            if (applyOrComplain(s, line) != 0) {
                result = -1;
            }
        }
    }
    return result;
}

} // namespace

// The single shared instance. Every control operation below locks its mutex before touching it.
SimState& sim_state() {
    // Never destroyed: the program's threads may still call in while the process ends.
    static SimState* state = new SimState;
    return *state;
}

double sim_nowMs(const SimState& s) {
    // Gives fractional milliseconds since start, which each reset moves to now.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s.start)
        .count();
}

void sim_resetLocked(SimState& s) {
    // A reset discards any state file and returns to fresh anonymous memory.
    sim_memoryClose(s.memory);
    sim_memoryOpenAnonymous(s.memory);
    if (s.logFile != nullptr) {
        fclose(s.logFile);
        s.logFile = nullptr;
    }
    s.initialised = true;
    s.start = std::chrono::steady_clock::now();
    s.busFree = s.start;
    // plugged is set directly, so a reset logs no plug event.
    s.plugged = true;
    // Bumping generation makes handles opened before the reset fail with ErrNoDevice.
    s.generation++;
    s.secondPhone = false;
    s.secondOpenable = false;
    s.timedPlugs.clear();
    s.replugMs = -1;
    s.versionText = DefaultVersion;
    s.usbDelay = false;
    s.sleepTimeouts = false;
    s.zeroLengthPacket = true;
    s.afterClose = SimAfterClose::Gone;
    s.afterCloseReplugMs = 0;
    s.claimFailures = 0;
    s.faults.clear();
    s.binFaults.clear();
    s.stuckBytes.clear();
    s.binCount = 0;
    restartPhone(s);
    s.lastMap.clear();
    s.commandCount = 0;
    s.nameCounts.clear();
    s.log.clear();
    s.logBytes = 0;
    // Resets made directly capture frames, but sim_ensureInitialised turns capture off for the
    // first, environment-driven start.
    s.logCapture = true;
}

void sim_ensureInitialised(SimState& s) {
    // Only the first call resets and reads the environment. A later sim_reset does not read it
    // again.
    if (!s.initialised) {
        sim_resetLocked(s);
        // Nobody in a program that merely loads us reads the frames back: the file is its log.
        s.logCapture = false;
        loadEnvironmentLocked(s);
    }
}

void sim_setPlugged(SimState& s, bool plugged) {
    // Asking for the current state does nothing: no restart and no event.
    if (plugged == s.plugged) {
        return;
    }
    s.plugged = plugged;
    restartPhone(s);
    if (plugged) {
        // generation moves only on plugging in. A handle opened before an unplug therefore stays
        // refused with ErrNoDevice after the phone returns.
        s.generation++;
        sim_logEvent(s, "plugged");
    } else {
        sim_logEvent(s, "unplugged");
        if (s.replugMs >= 0) {
            // Example: replugMs 500 and an unplug at 1200 ms schedule a plug at 1700 ms. A value
            // of -1 disables this.
            s.timedPlugs.push_back({sim_nowMs(s) + s.replugMs, true});
        }
    }
}

// RESTART or POWER_DOWN has been answered: the phone leaves flash mode.
static void leaveFlashMode(SimState& s) {
    s.leaveAfterAnswer = false;
    // Gone unplugs the phone, which may return after replugMs. Stay restarts the loaders with the
    // phone left on the bus. Replug unplugs and schedules a plug afterCloseReplugMs later.
    switch (s.afterClose) {
    case SimAfterClose::Gone:
        sim_setPlugged(s, false);
        break;
    case SimAfterClose::Stay:
        restartPhone(s);
        sim_logEvent(s, "restarted");
        break;
    case SimAfterClose::Replug:
        sim_setPlugged(s, false);
        s.timedPlugs.push_back({sim_nowMs(s) + s.afterCloseReplugMs, true});
        break;
    }
}

void sim_tick(SimState& s) {
    // The phone leaves only when the queue is empty, after the host has read the closing answer.
    if (s.leaveAfterAnswer && s.answers.empty()) {
        leaveFlashMode(s);
    }
    double now = sim_nowMs(s);
    for (;;) {
        // Each round takes the earliest entry, since entries are kept unsorted.
        auto due = std::min_element(s.timedPlugs.begin(), s.timedPlugs.end(),
                                    [](auto& a, auto& b) { return a.atMs < b.atMs; });
        // Entries still in the future stay. Entries that sim_setPlugged adds inside the loop are
        // taken in the same call if already due, as with a replug delay of 0.
        if (due == s.timedPlugs.end() || due->atMs > now) {
            break;
        }
        bool plug = due->plug;
        s.timedPlugs.erase(due);
        sim_setPlugged(s, plug);
    }
}

// ---- Control operations ----

void sim_reset() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_resetLocked(s);
}

int sim_loadEnvironment() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    return loadEnvironmentLocked(s);
}

int sim_setScenario(const std::string& text) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    std::string line;
    // The added newline applies a last line without a terminator, and ';' separates directives as
    // in VANTREL_SIM_SET.
    for (char c : text + "\n") {
        if (c == '\n' || c == ';') {
            // The first failing directive stops the rest, with earlier ones already applied and no
            // message printed.
            if (sim_applyDirective(s, line) != 0) {
                return -1;
            }
            line.clear();
        } else {
            line += c;
        }
    }
    return 0;
}

int sim_useStateFile(const std::string& path) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    SimMemory file;
    // On failure, the current memory stays in use.
    if (sim_memoryOpenFile(file, path) != 0) {
        return -1;
    }
    sim_memoryClose(s.memory);
    s.memory = file;
    return 0;
}

int sim_setWireLogFile(const std::string& path) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    if (s.logFile != nullptr) {
        fclose(s.logFile);
        s.logFile = nullptr;
    }
    // An empty path only closes the current log.
    if (path.empty()) {
        return 0;
    }
    s.logFile = fopen(path.c_str(), "a");
    return s.logFile != nullptr ? 0 : -1;
}

void sim_plug(bool attached) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    sim_setPlugged(s, attached);
}

bool sim_plugged() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    // The tick lets due timed plugs and a pending leave take effect before the state is reported.
    sim_tick(s);
    return s.plugged;
}

SimMode sim_mode() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    return s.mode;
}

void sim_failNthCommand(SimFault fault, int n, const std::string& name, int value) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    // Adds the same entry shape as the scenario's fault directives, with value carried as given.
    s.faults.push_back({fault, n, name, value, false});
}

void sim_failClaim(int count) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    // -1 refuses every claim, while a positive count refuses that many.
    s.claimFailures = count;
}

void sim_setVersion(const std::string& firmware, const std::string& flex) {
    sim_setVersionText(firmware + ":" + flex);
}

void sim_setVersionText(const std::string& data) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    s.versionText = data;
}

void sim_setUsbDelay(bool on) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    s.usbDelay = on;
}

void sim_setSleepTimeouts(bool on) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    s.sleepTimeouts = on;
}

void sim_setAfterClose(SimAfterClose what, int replugMs) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    s.afterClose = what;
    s.afterCloseReplugMs = replugMs;
}

void sim_setSecondPhone(bool on) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    s.secondPhone = on;
    // Turning the second phone on here leaves it unopenable; only the "second-phone open"
    // directive allows opening.
    s.secondOpenable = false;
}

std::vector<uint8_t> sim_memory(uint32_t address, size_t length) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    // Bytes outside the memory read as 0xFF.
    std::vector<uint8_t> out(length, 0xFF);
    // Byte by byte where the span leaves the memory; one copy where it does not.
    long offset = sim_memoryOffset(address, length, false);
    if (offset >= 0) {
        sim_memoryRead(s.memory, offset, out.data(), length);
        return out;
    }
    // Example: a span starting two bytes before the memory gets 0xFF at out[0] and out[1],
    // followed by the memory's first bytes.
    for (size_t i = 0; i < length; i++) {
        long at = sim_memoryOffset(uint32_t(address + i), 1, false);
        if (at >= 0) {
            sim_memoryRead(s.memory, at, &out[i], 1);
        }
    }
    return out;
}

int sim_setMemory(uint32_t address, const std::vector<uint8_t>& bytes) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    // The whole span must fit, or nothing is written.
    long offset = sim_memoryOffset(address, bytes.size(), false);
    if (offset < 0) {
        return -1;
    }
    sim_memoryWrite(s.memory, offset, bytes.data(), bytes.size());
    return 0;
}

void sim_eraseMemory() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    if (!s.memory.fileBacked) {
        // Fresh zero pages instead of touching all of them.
        sim_memoryClose(s.memory);
        sim_memoryOpenAnonymous(s.memory);
        return;
    }
    // File-backed memory is cleared in place over the loader and flash sizes, so the file sees the
    // change.
    std::fill(s.memory.bytes, s.memory.bytes + SimLoaderSize + SimFlashSize, uint8_t(0));
}

std::vector<uint8_t> sim_lastMap() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    // Returns a copy of the raw argument of the last map BIN, length and check bytes included.
    return s.lastMap;
}

std::vector<SimFrame> sim_wireLog() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    return s.log;
}

void sim_setWireLogCapture(bool on) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
    s.logCapture = on;
}

void sim_clearWireLog() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    s.log.clear();
    // logBytes is reset together with the log it measures.
    s.logBytes = 0;
}

int sim_commandCount(const std::string& name) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    // An empty name gives the total of all commands, and a name never seen gives 0.
    if (name.empty()) {
        return s.commandCount;
    }
    auto it = s.nameCounts.find(name);
    return it == s.nameCounts.end() ? 0 : it->second;
}
