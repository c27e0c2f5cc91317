/*
 * Talks to the phone through the libusb 0.1 API. It finds the phone by vendor and product (or at a
 * chosen bus and device number), opens and claims it into appState.deviceHandle, and exchanges
 * frames of the form STX name [RS argument] ETX through one outgoing and one incoming buffer. Each
 * write and read first records a pessimistic LinkFailure and raises it to LinkOk on success, and
 * each read records the answer's name and data for callers to report. A read that gets nothing
 * sets dropPending, so a late answer is drained before the next frame goes out. jobState lets a
 * stop request and a write exclude each other through compare-and-swap.
 */
#include "link/transport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "app/messages.h"

// Called with each frame after it is sent or received; null means nobody watches.
void (*flash_wireObserver)(bool out, const uint8_t* frame, size_t length) = nullptr;

namespace {

// One frame each way for the whole process; the link lock guards them.
uint8_t outFrame[FlashFrameSize];
uint8_t inFrame[FlashFrameSize];

constexpr auto SearchWindow = std::chrono::seconds(10);
// The search may take up to 10 s; opening and claiming may take up to 1 s after the phone is
// found.
constexpr auto OpenWindow = std::chrono::seconds(1);
// Pauses between repeated searches and open attempts, so a phone that is slow to appear
// or to let itself be claimed does not keep a core busy.
constexpr auto SearchPause = std::chrono::milliseconds(100);
constexpr auto OpenPause = std::chrono::milliseconds(50);

// An answer that came too late must not be taken for the next command's.
constexpr int DropTimeoutMs = 100;
// At most 16 frames are drained. Draining ends at the first read that returns nothing, which waits
// no longer than 100 ms.
constexpr int DropLimit = 16;
bool dropPending = false;
std::atomic<bool> loaderRunning{false};
std::atomic<bool> phoneErased{false};
// Read through flash_lastFailure by callers to decide which message, if any, to show.
LinkFailure lastFailure = LinkOk;
// What a stop request meets: a job free to stop, one writing the phone (which refuses),
// or one asked to stop at its next command.
enum { JobFree, JobWriting, JobStopping };
// Transitions: flash_requestStop goes Free to Stopping, flash_beginWrite goes Free to Writing,
// flash_endWrite goes Writing to Free, and flash_clearStop sets Free from any state.
std::atomic<int> jobState{JobFree};
char lastName[16] = "";
// Names are cut at 15 characters and data at 63.
char lastData[64] = "";

// Name and a printable copy of the data of a received frame.
void noteAnswer(const uint8_t* frame, size_t n) {
    // Index 0 holds STX and is skipped. The name scan goes on past the length cap so that RS is
    // still found. For example, STX "ERR" RS 0x05 ETX gives name "ERR" and data ".".
    size_t i = 1, k = 0;
    while (i < n && frame[i] != FrameEtx && frame[i] != FrameRs) {
        if (k + 1 < sizeof lastName)
            lastName[k++] = static_cast<char>(frame[i]);
        ++i;
    }
    lastName[k] = 0;
    k = 0;
    if (i < n && frame[i] == FrameRs) {
        for (++i; i < n && frame[i] != FrameEtx && k + 1 < sizeof lastData; ++i)
            lastData[k++] = frame[i] >= 0x20 && frame[i] < 0x7F ? static_cast<char>(frame[i]) : '.';
    }
    lastData[k] = 0;
}

void dropQueued() {
    dropPending = false;
    // Leftover frames are discarded into inFrame, so this must run before a fresh answer is read.
    for (int i = 0; i < DropLimit; ++i) {
        if (usb_bulk_read(appState.deviceHandle, FlashEndpointIn, reinterpret_cast<char*>(inFrame),
                          static_cast<int>(sizeof inFrame), DropTimeoutMs) <= 0)
            return;
    }
}
// The phone picked among several (command line); -1: the first one found.
int chosenBus = -1;
int chosenDevice = -1;

// Opens, configures and claims; closes the handle again on failure.
usb_dev_handle* openAndClaim(struct usb_device* device) {
    // Both the configuration and the claim must return 0; otherwise the handle is closed again.
    usb_dev_handle* handle = usb_open(device);
    if (!handle)
        return nullptr;
    if (usb_set_configuration(handle, FlashConfiguration) == 0 &&
        usb_claim_interface(handle, FlashInterface) == 0)
        return handle;
    usb_close(handle);
    return nullptr;
}

} // namespace

void flash_init() {
    static std::once_flag once;
    // call_once makes usb_init run once even though monitor_run calls flash_init on every start.
    std::call_once(once, [] { usb_init(); });
}

int flash_busNumber(const struct usb_bus* bus) {
    // "001" here, "bus-0" on Windows: the number is the digits at the end.
    size_t end = std::strlen(bus->dirname), begin = end;
    while (begin > 0 && bus->dirname[begin - 1] >= '0' && bus->dirname[begin - 1] <= '9')
        --begin;
    // A dirname with no trailing digits gives 0, the same number as "bus-0".
    return begin == end ? 0 : std::atoi(bus->dirname + begin);
}

void flash_chooseDevice(int bus, int device) {
    chosenBus = bus;
    chosenDevice = device;
}

bool flash_chosenDevice(int* bus, int* device) {
    *bus = chosenBus;
    *device = chosenDevice;
    return chosenBus >= 0;
}

// Returns false as soon as the chosen phone is present, even if another phone was already stored.
// When several others are present, the last one found wins. The result relies on the caller
// presetting *bus to -1.
bool flash_findOtherPhone(int* bus, int* device) {
    if (chosenBus < 0)
        return false;
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus* b = usb_get_busses(); b; b = b->next) {
        for (struct usb_device* d = b->devices; d; d = d->next) {
            if (d->descriptor.idVendor != FlashVendorId ||
                d->descriptor.idProduct != FlashProductId)
                continue;
            if (flash_busNumber(b) == chosenBus && d->devnum == chosenDevice)
                return false; // the chosen one is there
            *bus = flash_busNumber(b);
            *device = d->devnum;
        }
    }
    return *bus >= 0;
}

// Without a chosen device, the first phone with matching IDs is returned.
struct usb_device* flash_findDevice(uint16_t vendorId, uint16_t productId) {
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next) {
        if (chosenBus >= 0 && flash_busNumber(bus) != chosenBus)
            continue;
        for (struct usb_device* device = bus->devices; device; device = device->next) {
            if (chosenBus >= 0 && device->devnum != chosenDevice)
                continue;
            if (device->descriptor.idVendor == vendorId &&
                device->descriptor.idProduct == productId)
                return device;
        }
    }
    return nullptr;
}

bool flash_connect() {
    using Clock = std::chrono::steady_clock;
    auto began = Clock::now();
    struct usb_device* device = nullptr;
    while (!(device = flash_findDevice(FlashVendorId, FlashProductId))) {
        if (Clock::now() - began > SearchWindow)
            return false;
        std::this_thread::sleep_for(SearchPause);
    }

    usb_dev_handle* handle = nullptr;
    began = Clock::now();
    while (!(handle = openAndClaim(device))) {
        if (Clock::now() - began >= OpenWindow)
            return false;
        std::this_thread::sleep_for(OpenPause);
    }
    // The handle is stored only once it is claimed. The halts are then cleared on both endpoints,
    // and their results are not checked.
    appState.deviceHandle = handle;
    usb_clear_halt(handle, FlashEndpointOut);
    usb_clear_halt(handle, FlashEndpointIn);
    return true;
}

int flash_writeFrame(const char* name, const uint8_t* argument, size_t argumentLength,
                     int timeoutMs) {
    size_t nameLength = std::strlen(name);
    // Examples: "RQSW" with no argument gives 1 + 4 + 1 = 6 bytes; "ADDR" with 10 argument bytes
    // gives 2 + 4 + 1 + 10 = 17.
    size_t frameLength = 2 + nameLength + (argumentLength > 0 ? 1 + argumentLength : 0);
    lastFailure = LinkNotSent;
    lastName[0] = lastData[0] = 0;
    // No handle, or a frame too large for outFrame, returns -1 with LinkNotSent and shows no
    // message.
    if (!appState.deviceHandle || frameLength > sizeof outFrame)
        return -1;
    if (dropPending)
        dropQueued();
    size_t at = 0;
    outFrame[at++] = FrameStx;
    std::memcpy(outFrame + at, name, nameLength);
    at += nameLength;
    if (argumentLength > 0) {
        outFrame[at++] = FrameRs;
        std::memcpy(outFrame + at, argument, argumentLength);
        at += argumentLength;
    }
    outFrame[at++] = FrameEtx;
    int written = usb_bulk_write(appState.deviceHandle, FlashEndpointOut,
                                 reinterpret_cast<const char*>(outFrame),
                                 static_cast<int>(frameLength), timeoutMs);
    if (written < 0)
        return -1;
    if (flash_wireObserver)
        flash_wireObserver(true, outFrame, frameLength);
    lastFailure = LinkOk;
    return written;
}

int flash_sendCommand(const char* name, const uint8_t* argument, size_t argumentLength,
                      int timeoutMs) {
    if (jobState == JobStopping) {
        // Asked to stop: nothing more goes to the phone, and nothing failed to say.
        lastFailure = LinkStopped;
        lastName[0] = lastData[0] = 0;
        return -1;
    }
    int written = flash_writeFrame(name, argument, argumentLength, timeoutMs);
    if (written < 0)
        msg_error(SlotSendFailed);
    return written;
}

void flash_noteLocalFailure() {
    lastFailure = LinkLocal;
}

bool flash_requestStop() {
    int expected = JobFree;
    // True when the job is now stopping, whether this call set it or an earlier one did; false
    // while a write is in progress.
    return jobState.compare_exchange_strong(expected, JobStopping) || expected == JobStopping;
}

bool flash_beginWrite() {
    int expected = JobFree;
    // True also when a write is already in progress; false once a stop has been requested.
    return jobState.compare_exchange_strong(expected, JobWriting) || expected == JobWriting;
}

void flash_endWrite() {
    int expected = JobWriting;
    // Only Writing returns to Free; a Stopping state stays as it is.
    jobState.compare_exchange_strong(expected, JobFree);
}

bool flash_stopRequested() {
    return jobState == JobStopping;
}

void flash_clearStop() {
    jobState = JobFree;
}

int flash_parseAnswer(const uint8_t* frame, size_t n, uint8_t* destination, size_t capacity) {
    // A capacity of 0 returns 0 without touching destination.
    if (capacity == 0)
        return 0;
    size_t i = 1;
    while (i < n && frame[i] != FrameEtx && frame[i] != FrameRs)
        ++i;
    if (i >= n || frame[i] == FrameEtx) {
        destination[0] = 0;
        return 0;
    }
    // Copies everything after RS, including the closing ETX, cut to capacity - 1 and followed by a
    // terminator. For example, STX "SWVER" RS "AB" ETX, where n is 10 and RS sits at index 6,
    // gives 3 bytes: "AB" then ETX.
    size_t count = n - i - 1;
    if (count > capacity - 1)
        count = capacity - 1;
    std::memcpy(destination, frame + i + 1, count);
    destination[count] = 0;
    return static_cast<int>(count);
}

int flash_readAnswer(uint8_t* destination, size_t capacity, int timeoutMs) {
    lastFailure = LinkNoAnswer;
    lastName[0] = lastData[0] = 0;
    if (!appState.deviceHandle)
        return -1;
    int n = usb_bulk_read(appState.deviceHandle, FlashEndpointIn, reinterpret_cast<char*>(inFrame),
                          static_cast<int>(sizeof inFrame), timeoutMs);
    // Nothing arrived in time, so whatever arrives late is drained before the next write.
    if (n <= 0) {
        dropPending = true;
        return -1;
    }
    if (flash_wireObserver)
        flash_wireObserver(false, inFrame, static_cast<size_t>(n));
    noteAnswer(inFrame, static_cast<size_t>(n));
    // A refusal still returns its data count of 0 or more; callers learn of it only through
    // flash_lastFailure.
    lastFailure = std::strcmp(lastName, "ERR") == 0 ? LinkRefused : LinkOk;
    return flash_parseAnswer(inFrame, static_cast<size_t>(n), destination, capacity);
}

// The connection, loader and erased flags are reset even when there is no handle to close.
void flash_closeHandle(bool release) {
    if (appState.deviceHandle) {
        if (release)
            usb_release_interface(appState.deviceHandle, FlashInterface);
        usb_close(appState.deviceHandle);
        appState.deviceHandle = nullptr;
    }
    appState.phoneConnected = false;
    loaderRunning = false;
    phoneErased = false;
}

LinkFailure flash_lastFailure() {
    return lastFailure;
}

const char* flash_lastAnswerName() {
    return lastName;
}

const char* flash_lastAnswerData() {
    return lastData;
}

// Set by link_takePhone, so that an answer the monitor gave up on is drained before the job's
// first command.
void flash_dropBeforeNextCommand() {
    dropPending = true;
}

bool flash_loaderRunning() {
    return loaderRunning;
}

void flash_setLoaderRunning(bool running) {
    loaderRunning = running;
}

bool flash_phoneErased() {
    return phoneErased;
}

void flash_setPhoneErased(bool erased) {
    phoneErased = erased;
}
