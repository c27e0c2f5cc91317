/*
 * Installs a frame observer on the link and turns each frame into one log line. wire_start sets
 * the start time and the destination, then hands observe to flash_wireObserver. From then on, each
 * frame the link reports is formatted by wire_formatFrame. The line then goes either to the log
 * alone or, with toStderr, to standard error after the progress display is cleared.
 */
#include "cli/wire_log.h"

#include <chrono>
#include <cstdio>

#include "cli/output.h"
#include "cli/progress.h"
#include "link/transport.h"

namespace {

constexpr size_t ShownBytes = 64;

using Clock = std::chrono::steady_clock;
// Set by wire_start. Every frame's time is the milliseconds elapsed since then on the steady
// clock.
Clock::time_point started;
bool onStderr = false;

void observe(bool out, const uint8_t* frame, size_t length) {
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::string line = wire_formatFrame(ms, out, frame, length);
    if (!onStderr) {
        output_logOnly(line);
        return;
    }
    // Clears the progress display first so the line is not written into it.
    progress_clear();
    output_line(stderr, line);
}

} // namespace

std::string wire_formatFrame(double timeMs, bool out, const uint8_t* frame, size_t length) {
    // STX name [RS argument] ETX; anything else is shown whole as bytes.
    std::string name;
    size_t at = 1, argumentStart = 0, argumentEnd = 0;
    // A frame of at least two bytes between STX and ETX. Example: STX 'R' 'D' RS '1' ETX, length
    // 6, gives name "RD", argument from 4 to 5, and the line "... RD 6 \"1\"".
    bool framed = length >= 2 && frame[0] == FrameStx && frame[length - 1] == FrameEtx;
    if (framed) {
        while (at < length - 1 && frame[at] != FrameRs)
            name += char(frame[at++]);
        if (at < length - 1) {
            argumentStart = at + 1;
            argumentEnd = length - 1;
        }
    } else {
        // An unframed frame has its whole length as the argument, and its empty name prints as
        // "?".
        argumentStart = 0;
        argumentEnd = length;
    }
    char head[64];
    std::snprintf(head, sizeof head, "%12.3f %s %s %zu", timeMs, out ? ">>" : "<<",
                  name.empty() ? "?" : name.c_str(), length);
    std::string line = head;
    size_t size = argumentEnd - argumentStart;
    if (size == 0)
        return line;
    const uint8_t* argument = frame + argumentStart;
    bool text = true;
    for (size_t i = 0; i < size; ++i)
        text = text && argument[i] >= 0x20 && argument[i] <= 0x7E;
    size_t shown = size < ShownBytes ? size : ShownBytes;
    if (text) {
        line += " \"" + std::string(reinterpret_cast<const char*>(argument), shown) + "\"";
    } else {
        line += " hex:";
        for (size_t i = 0; i < shown; ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%s%02X", i ? " " : "", argument[i]);
            line += byte;
        }
    }
    // Example: a 100-byte argument shows its first 64 bytes, then "...(100 bytes)".
    if (shown < size)
        line += " ...(" + std::to_string(size) + " bytes)";
    return line;
}

void wire_start(bool toStderr) {
    started = Clock::now();
    onStderr = toStderr;
    // The time and destination are set before the observer is installed, so the first frame
    // already has them.
    flash_wireObserver = observe;
}
