#include "link/monitor.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "link/commands.h"
#include "link/transport.h"

namespace {

using namespace std::chrono_literals;

constexpr auto PollPause = 250ms;     // between searches while no phone is attached
constexpr auto VersionPause = 2000ms; // between RQSW while a phone is attached
constexpr auto CloseGrace = 2000ms;   // a phone told to RESTART or POWER_DOWN is rebooting
constexpr size_t VersionAnswerSize = 264;
constexpr size_t VersionTextSize = 4096;

// What one pass saw; turned into status texts and messages once the link is let go.
enum class PassResult { Paused, NoPhone, NotOpened, Connected };

// Texts last written to the two status parts; the monitor writes a part only when its
// text changes. Touched by the monitor thread alone.
struct StatusCache {
    std::string text[2];
    bool known[2] = {false, false};
};
StatusCache statusCache;
// Set when the monitor has just opened the phone; a version request that fails then is a
// phone that takes no command, while one that fails later may be a quick replug.
bool freshConnection = false;
// Set when a job gives the phone back: it may have written the status parts itself.
std::atomic<bool> statusStale{false};

void setStatus(int part, const char* text) {
    if (statusCache.known[part] && statusCache.text[part] == text)
        return;
    statusCache.known[part] = true;
    statusCache.text[part] = text;
    ui_setStatus(part, text);
}

// Sleeps for the pause, waking early when the process asks the monitor to stop or a job
// takes the phone (so that the monitor polls again as soon as the job gives it back).
void pauseFor(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> lock(appState.pauseMutex);
    appState.pauseChanged.wait_for(
        lock, pause, [] { return appState.monitorStop.load() || appState.monitorPaused.load(); });
}

// Blocks without polling while a job owns the phone.
void waitWhilePaused() {
    std::unique_lock<std::mutex> lock(appState.pauseMutex);
    appState.pauseChanged.wait(
        lock, [] { return !appState.monitorPaused.load() || appState.monitorStop.load(); });
}

// Whether the phone chosen with --device has been seen, and where another phone is while
// it is away (bus -1: none).
std::atomic<bool> chosenSeen{false};
std::atomic<int> otherBus{-1}, otherDevice{-1};

PassResult searchAndConnect() {
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    // A worker may have taken the phone between the wait and the lock.
    if (appState.monitorPaused)
        return PassResult::Paused;
    if (!flash_findDevice(FlashVendorId, FlashProductId)) {
        flash_closeHandle(false);
        int bus = -1, device = -1;
        flash_findOtherPhone(&bus, &device);
        otherDevice = device;
        otherBus = bus;
        return PassResult::NoPhone;
    }
    chosenSeen = true;
    if (!appState.phoneConnected) {
        if (!flash_connect()) {
            // Gone again while we waited: nothing to tell the user about.
            if (!flash_findDevice(FlashVendorId, FlashProductId))
                return PassResult::NoPhone;
            return PassResult::NotOpened;
        }
        appState.phoneConnected = true;
        freshConnection = true;
    }
    return PassResult::Connected;
}

// Data of the RQSW answer into answer; -1 when the write failed, 0 when no answer with
// data came, else the count.
int askVersion(uint8_t* answer, size_t capacity, bool* paused) {
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    *paused = appState.monitorPaused || !appState.phoneConnected;
    if (*paused)
        return 0;
    if (flash_writeFrame("RQSW", nullptr, 0, TimeoutVersion) < 0) {
        // A phone pulled out and plugged back within one poll leaves a dead handle: let it
        // go, so the next pass opens the phone afresh.
        flash_closeHandle(true);
        return -1;
    }
    int count = flash_readAnswer(answer, capacity, TimeoutVersion);
    return count < 0 ? 0 : count;
}

// Until then the monitor leaves the bus alone (steady clock, in its own ticks).
std::atomic<std::chrono::steady_clock::rep> graceUntil{0};

std::chrono::milliseconds graceLeft() {
    auto left = std::chrono::steady_clock::duration(graceUntil.load()) -
                std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(left);
}

// Told once per attachment; reset when the phone leaves the bus.
bool notOpenedTold = false;
bool sendFailedTold = false;

int readVersion() {
    static uint8_t answer[VersionAnswerSize];
    bool paused = false;
    int count = askVersion(answer, sizeof answer, &paused);
    bool fresh = freshConnection;
    if (!paused)
        freshConnection = false;
    if (count < 0) {
        // A phone that takes no command would otherwise raise a box every two seconds.
        if (fresh && !sendFailedTold)
            msg_error(SlotSendFailed);
        sendFailedTold = sendFailedTold || fresh;
        return 0;
    }
    if (paused || count == 0)
        return 0;
    static char text[VersionTextSize];
    monitor_versionText(reinterpret_cast<const char*>(answer), text, sizeof text);
    setStatus(1, text);
    return 1;
}

// The connection text while the phone looked for is not there: with a phone chosen and
// another one attached, which one left and where the other is.
std::string noPhoneText() {
    int bus = -1, device = -1;
    if (!flash_chosenDevice(&bus, &device) || otherBus < 0)
        return appState.texts.slots[SlotNoPhone];
    char where[32];
    std::snprintf(where, sizeof where, " %03d:%03d", otherBus.load(), otherDevice.load());
    if (chosenSeen)
        return std::string(appState.texts.slots[SlotDeviceLeft]) + where;
    char chosen[32];
    std::snprintf(chosen, sizeof chosen, " %03d:%03d", bus, device);
    return std::string(appState.texts.slots[SlotCliDeviceAbsent]) + chosen;
}

} // namespace

int monitor_whereElse(int* bus, int* device) {
    *bus = otherBus;
    *device = otherDevice;
    return otherBus >= 0 ? (chosenSeen ? 1 : 2) : 0;
}

void monitor_versionText(const char* data, char* out, size_t capacity) {
    if (!std::strchr(data, ':')) {
        std::snprintf(out, capacity, "%s", appState.texts.slots[SlotNoVersion]);
        return;
    }
    // The data end with the answer's ETX, a frame byte that is no part of the version.
    size_t length = std::strlen(data);
    if (length > 0 && data[length - 1] == 0x03)
        --length;
    std::string_view rest(data, length);
    std::string_view parts[2];
    for (auto& part : parts) {
        size_t begin = rest.find_first_not_of(':');
        if (begin == std::string_view::npos)
            break;
        rest.remove_prefix(begin);
        size_t stop = rest.find(':');
        part = rest.substr(0, stop);
        rest.remove_prefix(stop == std::string_view::npos ? rest.size() : stop);
    }
    std::snprintf(out, capacity, "FW: %.*s / Flex: %.*s", static_cast<int>(parts[0].size()),
                  parts[0].data(), static_cast<int>(parts[1].size()), parts[1].data());
}

int flash_readVersion() {
    return readVersion();
}

void monitor_graceAfterClose() {
    graceUntil = (std::chrono::steady_clock::now() + CloseGrace).time_since_epoch().count();
}

void monitor_run() {
    flash_init();
    statusCache = StatusCache{};
    notOpenedTold = false;
    sendFailedTold = false;
    freshConnection = false;
    chosenSeen = false;
    otherBus = -1;

    if (!usb_apiAvailable()) {
        setStatus(0, appState.texts.slots[SlotNoPhone]);
        setStatus(1, "");
        msg_error(SlotUsbMissing);
        // Nothing to watch: sleep until the process asks the monitor to end.
        std::unique_lock<std::mutex> lock(appState.pauseMutex);
        appState.pauseChanged.wait(lock, [] { return appState.monitorStop.load(); });
        return;
    }

    while (!appState.monitorStop) {
        waitWhilePaused();
        if (appState.monitorStop)
            break;
        if (statusStale.exchange(false))
            statusCache = StatusCache{};
        if (graceLeft() > 0ms) {
            pauseFor(graceLeft());
            continue;
        }
        switch (searchAndConnect()) {
        case PassResult::Paused:
            continue;
        case PassResult::NoPhone:
            notOpenedTold = false;
            sendFailedTold = false;
            setStatus(0, noPhoneText().c_str());
            setStatus(1, "");
            pauseFor(PollPause);
            break;
        case PassResult::NotOpened:
            // Not usable, so not shown as attached; the next passes try again.
            setStatus(0, appState.texts.slots[SlotNoPhone]);
            setStatus(1, "");
            if (!notOpenedTold)
                msg_error(SlotPhoneNotOpened);
            notOpenedTold = true;
            pauseFor(VersionPause);
            break;
        case PassResult::Connected:
            setStatus(0, appState.texts.slots[SlotPhoneAttached]);
            readVersion();
            pauseFor(VersionPause);
            break;
        }
    }
}

void monitor_stop() {
    {
        std::lock_guard<std::mutex> lock(appState.pauseMutex);
        appState.monitorStop = true;
    }
    appState.pauseChanged.notify_all();
}

void link_takePhone() {
    // A stop asked of an earlier job is not this one's.
    flash_clearStop();
    {
        std::lock_guard<std::mutex> lock(appState.pauseMutex);
        appState.monitorPaused = true;
    }
    appState.pauseChanged.notify_all();
    appState.linkMutex.lock();
    // An answer the monitor gave up on may still be on its way.
    flash_dropBeforeNextCommand();
}

bool link_jobOwnsPhone() {
    return appState.monitorPaused.load();
}

void link_releasePhone() {
    statusStale = true;
    appState.linkMutex.unlock();
    {
        std::lock_guard<std::mutex> lock(appState.pauseMutex);
        appState.monitorPaused = false;
    }
    appState.pauseChanged.notify_all();
}

bool link_waitForPhone() {
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(appState.phoneWaitSeconds);
    while (!appState.phoneConnected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    return appState.phoneConnected;
}

int link_closeAtExit(int waitMs) {
    // try_lock in short steps rather than try_lock_for: thread checkers do not follow
    // the timed lock of every C library.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!appState.linkMutex.try_lock()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(10ms);
    }
    flash_closeHandle(true);
    appState.linkMutex.unlock();
    return 0;
}
