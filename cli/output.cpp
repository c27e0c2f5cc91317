#include "cli/output.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/platform.h"

namespace {
// Several threads print; a line is written whole.
std::mutex outputLock;
std::unique_ptr<FILE, int (*)(FILE*)> logFile(nullptr, std::fclose);
std::atomic<bool> stdoutFailed{false};
} // namespace

bool output_stdoutGone() {
    return stdoutFailed || process_outputReaderGone();
}

int output_openLog(const std::string& path) {
    std::lock_guard<std::mutex> guard(outputLock);
    logFile.reset(std::fopen(path.c_str(), "w"));
    return logFile ? 0 : -1;
}

void output_closeLog() {
    std::lock_guard<std::mutex> guard(outputLock);
    logFile.reset();
}

void output_line(FILE* stream, const std::string& text) {
    std::lock_guard<std::mutex> guard(outputLock);
    std::fputs(text.c_str(), stream);
    std::fputc('\n', stream);
    if (std::fflush(stream) != 0 && stream == stdout) {
        stdoutFailed = true;
        std::clearerr(stream);
    }
    if (logFile) {
        std::fputs(text.c_str(), logFile.get());
        std::fputc('\n', logFile.get());
        std::fflush(logFile.get());
    }
}

void output_logOnly(const std::string& text) {
    std::lock_guard<std::mutex> guard(outputLock);
    if (!logFile)
        return;
    std::fputs(text.c_str(), logFile.get());
    std::fputc('\n', logFile.get());
}
