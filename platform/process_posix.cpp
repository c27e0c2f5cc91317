#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

int clock_utc(time_t when, struct tm* fields) {
    return gmtime_r(&when, fields) != nullptr ? 0 : -1;
}

int clock_local(time_t when, struct tm* fields) {
    return localtime_r(&when, fields) != nullptr ? 0 : -1;
}

void* process_instance() {
    return nullptr;
}

namespace {

// A hang-up or Ctrl-C that the starting shell told us to ignore (nohup, a background job
// of a script) stays ignored.
void catchUnlessIgnored(int signalNumber, const struct sigaction& action) {
    struct sigaction inherited {};
    if (sigaction(signalNumber, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
        return;
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

void process_onInterrupt(void (*handler)(int signalNumber)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    catchUnlessIgnored(SIGINT, action);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or ssh session is a Ctrl-C; a closed output pipe only ends output.
    catchUnlessIgnored(SIGHUP, action);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // A file over the size limit fails its write, which the job reports with the reason.
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool process_outputReaderGone() {
    struct stat st {};
    if (fstat(STDOUT_FILENO, &st) != 0 || !S_ISFIFO(st.st_mode))
        return false;
    // The writing end of a pipe reports an error once nobody can read it.
    struct pollfd out {};
    out.fd = STDOUT_FILENO;
    out.events = 0;
    return poll(&out, 1, 0) == 1 && (out.revents & POLLERR) != 0;
}

bool usb_accessByDriver() {
    return false;
}
