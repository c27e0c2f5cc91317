// The wire log: every frame both ways and every bus event, in memory and in a text file.
#include <cstdio>

#include "sim/sim_internal.h"

namespace {

// Frames kept whole in memory up to this many bytes; later ones keep a short prefix.
constexpr size_t LogKeepBytes = 32u << 20;
constexpr size_t LogShownBytes = 64;

const char* arrow(SimDirection direction) {
    switch (direction) {
    case SimDirection::Out:
        return ">>";
    case SimDirection::In:
        return "<<";
    default:
        return "--";
    }
}

void writeArgument(FILE* f, const std::vector<uint8_t>& arg) {
    bool text = true;
    for (uint8_t b : arg) {
        if (b < 0x20 || b > 0x7E) {
            text = false;
            break;
        }
    }
    size_t shown = arg.size() < LogShownBytes ? arg.size() : LogShownBytes;
    if (arg.empty()) {
        return;
    }
    if (text) {
        fprintf(f, " \"%.*s\"", int(shown), reinterpret_cast<const char*>(arg.data()));
    } else {
        fputs(" hex:", f);
        for (size_t i = 0; i < shown; i++) {
            fprintf(f, "%s%02X", i ? " " : "", arg[i]);
        }
    }
    if (shown < arg.size()) {
        fprintf(f, " ...(%zu bytes)", arg.size());
    }
}

void record(SimState& s, SimFrame entry) {
    if (s.logFile != nullptr) {
        fprintf(s.logFile, "%12.3f %s %s %zu", entry.timeMs, arrow(entry.direction),
                entry.name.empty() ? "?" : entry.name.c_str(), entry.length);
        writeArgument(s.logFile, entry.argument);
        fputc('\n', s.logFile);
        fflush(s.logFile);
    }
    if (!s.logCapture) {
        return;
    }
    if (s.logBytes + entry.argument.size() > LogKeepBytes &&
        entry.argument.size() > LogShownBytes) {
        entry.argument.resize(LogShownBytes);
    }
    s.logBytes += entry.argument.size();
    s.log.push_back(std::move(entry));
}

} // namespace

void sim_logFrame(SimState& s, SimDirection direction, const uint8_t* frame, size_t length) {
    SimFrame entry{direction, sim_nowMs(s), "", {}, length};
    if (!sim_parseFrame(frame, length, &entry.name, &entry.argument)) {
        // Unparsable: keep the raw bytes so the log shows what arrived.
        entry.name.clear();
        entry.argument.assign(frame, frame + length);
    }
    record(s, std::move(entry));
}

void sim_logEvent(SimState& s, const std::string& what) {
    record(s, SimFrame{SimDirection::Event, sim_nowMs(s), what, {}, 0});
}
