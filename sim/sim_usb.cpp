// The libusb-0.1 entry points, played by the simulated phone.
#include <cstring>
#include <thread>

#include "platform/usb_api.h"
#include "sim/sim_internal.h"

#ifdef _WIN32
#define SIM_EXPORT __declspec(dllexport)
#else
#define SIM_EXPORT __attribute__((visibility("default")))
#endif

// Negative results as libusb gives them (errno values).
constexpr int ErrPermission = -1;
constexpr int ErrIo = -5;
constexpr int ErrBadHandle = -9;
constexpr int ErrBusy = -16;
constexpr int ErrNoDevice = -19;
constexpr int ErrInvalid = -22;
constexpr int ErrOverflow = -75;
constexpr int ErrTimeout = -110;

struct usb_dev_handle {
    int generation;
    bool configured;
    bool claimed;
};

#ifndef _WIN32
SIM_EXPORT struct usb_bus* usb_busses = nullptr;
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Two buses, each with a root hub; the phone sits on the first, the optional second
// phone on the second. Storage never moves, so a device pointer stays valid.
struct Topology {
    usb_bus busses[2];
    struct usb_device hubs[2];
    struct usb_device phone;
    struct usb_device secondPhone;
    bool linked = false;
    bool phoneListed = false;
    bool secondListed = false;
    int listedGeneration = 0;
};

Topology& topology() {
    static Topology* t = [] {
        auto* t = new Topology{};
        for (int i = 0; i < 2; i++) {
            snprintf(t->busses[i].dirname, sizeof t->busses[i].dirname, "%03d", i + 1);
            t->busses[i].location = unsigned(i + 1);
        }
        t->busses[0].next = &t->busses[1];
        t->busses[1].prev = &t->busses[0];
        auto describe = [](struct usb_device& d, usb_bus* bus, int devnum, uint16_t vendor,
                           uint16_t product) {
            snprintf(d.filename, sizeof d.filename, "%03d", devnum);
            d.bus = bus;
            d.devnum = uint8_t(devnum);
            d.descriptor.bLength = 18;
            d.descriptor.bDescriptorType = 1;
            d.descriptor.bcdUSB = 0x0110;
            d.descriptor.bMaxPacketSize0 = 64;
            d.descriptor.idVendor = vendor;
            d.descriptor.idProduct = product;
            d.descriptor.bNumConfigurations = 1;
        };
        describe(t->hubs[0], &t->busses[0], 1, 0x1D6B, 0x0001);
        describe(t->hubs[1], &t->busses[1], 1, 0x1D6B, 0x0001);
        describe(t->phone, &t->busses[0], 2, 0x22B8, 0x1801);
        describe(t->secondPhone, &t->busses[1], 2, 0x22B8, 0x1801);
        return t;
    }();
    return *t;
}

void linkDevices(usb_bus& bus, struct usb_device& hub, struct usb_device* extra) {
    hub.prev = nullptr;
    hub.next = extra;
    if (extra != nullptr) {
        extra->prev = &hub;
        extra->next = nullptr;
    }
    bus.devices = &hub;
    bus.root_dev = &hub;
}

SimState& enter() {
    SimState& s = sim_state();
    sim_ensureInitialised(s);
    sim_tick(s);
    return s;
}

// 0 for a live handle of the phone now on the bus, or the error to return.
int checkHandle(SimState& s, usb_dev_handle* h) {
    if (h == nullptr || s.handles.count(h) == 0) {
        return ErrBadHandle;
    }
    if (!s.plugged || h->generation != s.generation) {
        return ErrNoDevice;
    }
    return 0;
}

// The moment a transfer of this many bytes has crossed the bus, when the delay model is on.
Clock::time_point occupyBus(SimState& s, size_t bytes) {
    if (!s.usbDelay) {
        return Clock::time_point{};
    }
    // A caller woken a little late (a loaded machine) goes on from where the bus got free,
    // so that many transfers add up to the model's time; after a real pause it starts anew.
    Clock::time_point now = Clock::now();
    if (s.busFree + std::chrono::milliseconds(2) < now) {
        s.busFree = now;
    }
    s.busFree += std::chrono::milliseconds(sim_transferCostMs(bytes));
    return s.busFree;
}

void waitUntil(Clock::time_point t) {
    if (t != Clock::time_point{}) {
        std::this_thread::sleep_until(t);
    }
}

} // namespace

extern "C" {

SIM_EXPORT void usb_init(void) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_ensureInitialised(s);
}

SIM_EXPORT int usb_find_busses(void) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    if (s.bussesFound) {
        return 0;
    }
    s.bussesFound = true;
#ifndef _WIN32
    usb_busses = &topology().busses[0];
#endif
    return 2;
}

SIM_EXPORT int usb_find_devices(void) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    if (s.leaveAfterAnswer) {
        // The closing command's answer was never collected: the phone has gone all the same.
        s.answers.clear();
        sim_tick(s);
    }
    Topology& t = topology();
    if (!s.bussesFound) {
        return 0;
    }
    // The lists are rewritten only when something changed, so that scans racing each
    // other over an unchanged bus read stable pointers.
    int changes = 0;
    if (t.phoneListed != s.plugged) {
        changes++;
    } else if (s.plugged && t.listedGeneration != s.generation) {
        changes += 2; // pulled out and plugged in again between two scans
    }
    // A second phone that plays the first leaves the bus with it.
    bool secondShown = s.secondPhone && (s.plugged || !s.secondOpenable);
    changes += t.secondListed != secondShown;
    if (changes == 0 && t.linked) {
        return 0;
    }
    t.linked = true;
    t.phoneListed = s.plugged;
    t.secondListed = secondShown;
    t.listedGeneration = s.generation;
    t.phone.devnum = uint8_t(2 + s.generation % 100);
    snprintf(t.phone.filename, sizeof t.phone.filename, "%03d", t.phone.devnum);
    linkDevices(t.busses[0], t.hubs[0], s.plugged ? &t.phone : nullptr);
    linkDevices(t.busses[1], t.hubs[1], secondShown ? &t.secondPhone : nullptr);
    return changes;
}

SIM_EXPORT struct usb_bus* usb_get_busses(void) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    return s.bussesFound ? &topology().busses[0] : nullptr;
}

SIM_EXPORT usb_dev_handle* usb_open(struct usb_device* dev) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    // Hubs and the second phone are not ours to open; a phone that has left cannot be opened.
    bool second = s.secondOpenable && s.secondPhone && dev == &topology().secondPhone;
    if ((dev != &topology().phone && !second) || !s.plugged) {
        return nullptr;
    }
    if (s.secondOpenable) {
        // Two phones answer alike; the log tells which one was opened.
        sim_logEvent(s, std::string("open ") + dev->bus->dirname + "/" + dev->filename);
    }
    auto* h = new usb_dev_handle{s.generation, false, false};
    s.handles.insert(h);
    return h;
}

SIM_EXPORT int usb_close(usb_dev_handle* dev) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    if (s.handles.erase(dev) == 0) {
        sim_logEvent(s, "close of an unknown handle");
        return ErrBadHandle;
    }
    delete dev;
    return 0;
}

SIM_EXPORT int usb_set_configuration(usb_dev_handle* dev, int configuration) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    if (int e = checkHandle(s, dev)) {
        return e;
    }
    if (configuration != 1) {
        return ErrInvalid;
    }
    if (dev->claimed) {
        return ErrBusy;
    }
    dev->configured = true;
    return 0;
}

SIM_EXPORT int usb_claim_interface(usb_dev_handle* dev, int interface) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    if (int e = checkHandle(s, dev)) {
        return e;
    }
    if (interface != 0) {
        return ErrInvalid;
    }
    if (s.claimFailures != 0) {
        if (s.claimFailures > 0) {
            s.claimFailures--;
        }
        sim_logEvent(s, "claim refused");
        return ErrBusy;
    }
    dev->claimed = true;
    return 0;
}

SIM_EXPORT int usb_release_interface(usb_dev_handle* dev, int interface) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    if (int e = checkHandle(s, dev)) {
        return e;
    }
    if (interface != 0 || !dev->claimed) {
        return ErrInvalid;
    }
    dev->claimed = false;
    return 0;
}

SIM_EXPORT int usb_clear_halt(usb_dev_handle* dev, unsigned int ep) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    if (int e = checkHandle(s, dev)) {
        return e;
    }
    return ep == 0x01 || ep == 0x82 ? 0 : ErrInvalid;
}

SIM_EXPORT int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size,
                              int timeout) {
    (void)timeout;
    Clock::time_point doneAt;
    {
        SimState& s = sim_state();
        std::lock_guard lock(s.mutex);
        enter();
        if (int e = checkHandle(s, dev)) {
            return e;
        }
        if (ep != 0x01 || bytes == nullptr || size <= 0) {
            return ErrInvalid;
        }
        if (!dev->claimed) {
            return ErrPermission;
        }
        const auto* frame = reinterpret_cast<const uint8_t*>(bytes);
        if (sim_receiveCommand(s, frame, size_t(size)) != 0) {
            return ErrIo;
        }
        doneAt = occupyBus(s, size_t(size));
    }
    waitUntil(doneAt);
    return size;
}

SIM_EXPORT int usb_bulk_read(usb_dev_handle* dev, int ep, char* bytes, int size, int timeout) {
    Clock::time_point doneAt;
    int count = 0;
    {
        SimState& s = sim_state();
        std::lock_guard lock(s.mutex);
        enter();
        if (int e = checkHandle(s, dev)) {
            return e;
        }
        if (ep != 0x82 || bytes == nullptr || size <= 0) {
            return ErrInvalid;
        }
        if (!dev->claimed) {
            return ErrPermission;
        }
        if (s.answers.empty()) {
            if (s.sleepTimeouts && timeout > 0) {
                doneAt = Clock::now() + std::chrono::milliseconds(timeout);
            }
            count = ErrTimeout;
        } else {
            std::vector<uint8_t> reply = std::move(s.answers.front());
            s.answers.pop_front();
            doneAt = occupyBus(s, reply.size());
            if (!s.zeroLengthPacket && reply.size() % 64 == 0) {
                // Without the closing empty packet the host's read waits out its time-out
                // and drops what it had.
                if (s.sleepTimeouts && timeout > 0) {
                    doneAt = Clock::now() + std::chrono::milliseconds(timeout);
                }
                count = ErrTimeout;
            } else if (reply.size() > size_t(size)) {
                // The device sent more than the buffer holds: libusb reports an overflow.
                count = ErrOverflow;
            } else {
                memcpy(bytes, reply.data(), reply.size());
                count = int(reply.size());
            }
            sim_tick(s);
        }
    }
    waitUntil(doneAt);
    return count;
}

} // extern "C"

bool usb_apiAvailable() {
    return true;
}
