/*
 * Every printed line passes one mutex, so lines from several threads through here do not
 * interleave. Text goes to the given stream, as wide text when console_writeWide takes it, and is
 * copied to the log file once output_openLog has opened one. output_line also notes a failed flush
 * of standard output, which output_stdoutGone reports along with a reader that went away.
 */
#include "cli/output.h"

#include <atomic>
#include <cstdarg>
#include <ctime>
#include <mutex>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/platform.h"

namespace {
// Several threads print; a line is written whole.
std::mutex outputLock;
File logFile;

// To the stream: as wide text on a console that takes it, else the bytes.
void put(FILE* stream, const std::string& text) {
    if (stream == stdout || stream == stderr) {
        // Text still in the stdio buffer goes out before the wide write, so the order on screen is
        // kept.
        std::fflush(stream);
        if (console_writeWide(stream == stderr, text))
            return;
    }
    std::fputs(text.c_str(), stream);
}

void toLog(const std::string& text, bool lineEnd) {
    if (!logFile)
        return;
    std::fputs(text.c_str(), logFile.get());
    if (lineEnd)
        std::fputc('\n', logFile.get());
    // Flushed at each write so the file holds every line so far, should the run end abruptly.
    std::fflush(logFile.get());
}
std::atomic<bool> stdoutFailed{false};
} // namespace

bool output_stdoutGone() {
    return stdoutFailed || process_outputReaderGone();
}

int output_openLog(const std::string& path) {
    std::lock_guard<std::mutex> guard(outputLock);
    logFile = file_open(path, "ab");
    if (!logFile)
        return -1;
    // The seek makes ftell give the file's size, and only a file that already holds an earlier run
    // gets the separator.
    std::fseek(logFile.get(), 0, SEEK_END);
    if (std::ftell(logFile.get()) > 0) {
        std::tm local{};
        char stamp[32] = "";
        if (clock_local(std::time(nullptr), &local) == 0)
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        toLog(std::string("\n----- ") + stamp + " -----", true);
    }
    return 0;
}

void output_closeLog() {
    std::lock_guard<std::mutex> guard(outputLock);
    file_close(&logFile);
}

void output_line(FILE* stream, const std::string& text) {
    std::lock_guard<std::mutex> guard(outputLock);
    put(stream, text + "\n");
    if (std::fflush(stream) != 0 && stream == stdout) {
        stdoutFailed = true;
        std::clearerr(stream);
    }
    toLog(text, true);
}

void output_text(FILE* stream, const std::string& text) {
    std::lock_guard<std::mutex> guard(outputLock);
    put(stream, text);
    std::fflush(stream);
    toLog(text, false);
}

void output_logOnly(const std::string& text) {
    std::lock_guard<std::mutex> guard(outputLock);
    toLog(text, true);
}

std::string output_format(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Output longer than 1023 bytes is cut; vsnprintf always ends the buffer with a terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}
