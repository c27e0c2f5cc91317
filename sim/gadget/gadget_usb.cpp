// The gadgetfs front of the simulated phone: one full-speed device 0x22B8:0x1801 with bulk
// OUT 0x01 and IN 0x82 of 64-byte packets, its frames handed to the protocol core.
#include "sim/gadget/gadget.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/usb/ch9.h>
#include <linux/usb/gadgetfs.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "sim/gadget/gadget_frame.h"
#include "sim/sim_internal.h"

namespace {

constexpr size_t PacketSize = GadgetPacketSize;
constexpr int HighSpeedPacketSize = 512; // asked for by gadgetfs, never used at full speed

std::atomic<bool> stopRequested{false};

struct Gadget {
    std::string dir;
    int control = -1; // the controller's file: ep0 and the device's life
    int out = -1;
    int in = -1;
    std::thread io;
    std::atomic<bool> ioDone{false};
};

void onStop(int) {
    stopRequested = true;
}

void onWake(int) {}

void append16(std::vector<uint8_t>& v, unsigned value) {
    v.push_back(uint8_t(value & 0xFF));
    v.push_back(uint8_t(value >> 8));
}

std::vector<uint8_t> endpointDescriptor(uint8_t address, unsigned packet) {
    std::vector<uint8_t> d = {USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, address,
                              USB_ENDPOINT_XFER_BULK};
    append16(d, packet);
    d.push_back(0);
    return d;
}

// Configuration 1: one vendor-specific interface with the two bulk endpoints.
std::vector<uint8_t> configDescriptor(unsigned packet) {
    std::vector<uint8_t> d = {USB_DT_CONFIG_SIZE,
                              USB_DT_CONFIG,
                              32,
                              0,
                              1,
                              1,
                              0,
                              0xC0,
                              50,
                              USB_DT_INTERFACE_SIZE,
                              USB_DT_INTERFACE,
                              0,
                              0,
                              2,
                              USB_CLASS_VENDOR_SPEC,
                              0,
                              0,
                              0};
    for (uint8_t address : {uint8_t(0x01), uint8_t(0x82)}) {
        std::vector<uint8_t> e = endpointDescriptor(address, packet);
        d.insert(d.end(), e.begin(), e.end());
    }
    return d;
}

std::vector<uint8_t> deviceDescriptor() {
    std::vector<uint8_t> d = {USB_DT_DEVICE_SIZE, USB_DT_DEVICE};
    append16(d, 0x0110);
    d.insert(d.end(), {0, 0, 0, PacketSize});
    append16(d, 0x22B8);
    append16(d, 0x1801);
    append16(d, 0x0100);
    d.insert(d.end(), {0, 0, 0, 1});
    return d;
}

int writeWhole(int fd, const std::vector<uint8_t>& bytes) {
    return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) ? 0 : -1;
}

void logEvent(const std::string& what) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    sim_logEvent(s, what);
}

// The controller's file is the one entry of the mount that is no endpoint.
std::string controllerPath(const std::string& dir) {
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name.compare(0, 2, "ep") != 0) {
                found = dir + "/" + name;
                break;
            }
        }
        closedir(d);
    }
    return found;
}

int openEndpoint(const std::string& path, uint8_t address) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::vector<uint8_t> config = {1, 0, 0, 0}; // tag of an endpoint configuration
    for (unsigned packet : {unsigned(PacketSize), unsigned(HighSpeedPacketSize)}) {
        std::vector<uint8_t> e = endpointDescriptor(address, packet);
        config.insert(config.end(), e.begin(), e.end());
    }
    if (writeWhole(fd, config) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One command from the OUT endpoint: a packet, then as much as it says is still to come.
// A transfer that ends short ends the command whatever it holds.
int readCommand(int fd, std::vector<uint8_t>& frame) {
    frame.clear();
    uint8_t buffer[SimMaxFrame + PacketSize];
    size_t want = PacketSize;
    for (;;) {
        ssize_t n = read(fd, buffer, want);
        if (n < 0)
            return -1;
        frame.insert(frame.end(), buffer, buffer + n);
        if (size_t(n) < want)
            return 0;
        want = gadget_commandRemainder(frame);
        if (want == 0)
            return 0;
        if (want > sizeof buffer)
            want = sizeof buffer;
    }
}

// Sends the queued answers; one that fills its last packet is closed with an empty
// packet unless the scenario says to leave it out. -1 when the endpoint failed.
int sendAnswers(Gadget* g) {
    SimState& s = sim_state();
    std::vector<uint8_t> reply;
    for (;;) {
        bool zlp = true;
        {
            std::lock_guard lock(s.mutex);
            if (s.answers.empty() || !s.plugged)
                return 0;
            reply = s.answers.front(); // stays queued until sent, so the phone waits for it
            zlp = s.zeroLengthPacket;
        }
        if (writeWhole(g->in, reply) != 0)
            return -1;
        if (zlp && reply.size() % PacketSize == 0 && write(g->in, reply.data(), 0) != 0)
            return -1;
        std::lock_guard lock(s.mutex);
        if (!s.answers.empty())
            s.answers.pop_front();
        sim_tick(s);
    }
}

void ioLoop(Gadget* g) {
    // Only the stop signal may break a transfer here.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    SimState& s = sim_state();
    std::vector<uint8_t> command;
    while (readCommand(g->out, command) == 0) {
        {
            std::lock_guard lock(s.mutex);
            sim_tick(s);
            if (!s.plugged)
                break;
            if (sim_receiveCommand(s, command.data(), command.size()) != 0)
                sim_logEvent(s, "left unanswered (a write cannot fail once the phone has it)");
        }
        if (sendAnswers(g) != 0)
            break;
    }
    g->ioDone = true;
}

void stopIo(Gadget& g);

void startIo(Gadget& g) {
    if (g.io.joinable() && !g.ioDone)
        return; // configured again while running
    stopIo(g);
    g.out = openEndpoint(g.dir + "/ep1out-bulk", 0x01);
    g.in = openEndpoint(g.dir + "/ep2in-bulk", 0x82);
    if (g.out < 0 || g.in < 0) {
        logEvent(std::string("gadget: endpoints not usable: ") + strerror(errno));
        return;
    }
    g.ioDone = false;
    g.io = std::thread(ioLoop, &g);
}

// The endpoints go first: a transfer in progress holds its endpoint's lock, and the
// controller would wait on it when it lets the endpoints go. A signal ends the transfer.
void stopIo(Gadget& g) {
    if (g.io.joinable()) {
        while (!g.ioDone) {
            pthread_kill(g.io.native_handle(), SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        g.io.join();
    }
    for (int* fd : {&g.out, &g.in}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

int connect(Gadget& g) {
    std::string path = controllerPath(g.dir);
    g.control = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (g.control < 0) {
        fprintf(stderr, "vantrel-gadget: no device controller in %s\n", g.dir.c_str());
        return -1;
    }
    std::vector<uint8_t> setup = {0, 0, 0, 0}; // tag of the device's descriptors
    for (unsigned packet : {unsigned(PacketSize), unsigned(HighSpeedPacketSize)}) {
        std::vector<uint8_t> c = configDescriptor(packet);
        setup.insert(setup.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> device = deviceDescriptor();
    setup.insert(setup.end(), device.begin(), device.end());
    if (writeWhole(g.control, setup) != 0) {
        fprintf(stderr, "vantrel-gadget: the controller refused the descriptors: %s\n",
                strerror(errno));
        close(g.control);
        g.control = -1;
        return -1;
    }
    return 0;
}

void disconnect(Gadget& g) {
    if (g.control < 0)
        return;
    stopIo(g);
    close(g.control); // leaves the bus
    g.control = -1;
}

// Set-up requests that gadgetfs hands on: the configuration is taken (endpoints ready
// before the status stage, so no transfer finds them missing), everything else refused.
void handleSetup(Gadget& g, const usb_ctrlrequest& r) {
    uint8_t none = 0;
    if (r.bRequest == USB_REQ_SET_CONFIGURATION && r.bRequestType == USB_DIR_OUT) {
        if (r.wValue == 1)
            startIo(g);
        if (read(g.control, &none, 0) < 0)
            logEvent("gadget: configuration not acknowledged");
        return;
    }
    if (r.bRequest == USB_REQ_SET_INTERFACE && r.bRequestType == USB_RECIP_INTERFACE) {
        if (read(g.control, &none, 0) < 0)
            logEvent("gadget: interface not acknowledged");
        return;
    }
    // A transfer the wrong way stalls the request.
    ssize_t ignored =
        (r.bRequestType & USB_DIR_IN) ? read(g.control, &none, 0) : write(g.control, &none, 0);
    (void)ignored;
}

void serviceControl(Gadget& g, int waitMs) {
    pollfd p{g.control, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN))
        return;
    usb_gadgetfs_event events[5];
    ssize_t n = read(g.control, events, sizeof events);
    for (ssize_t i = 0; n > 0 && i < n / ssize_t(sizeof events[0]); i++) {
        if (events[i].type == GADGETFS_SETUP)
            handleSetup(g, events[i].u.setup);
    }
}

} // namespace

int gadget_run(const std::string& dir) {
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    struct sigaction wake {};
    wake.sa_handler = onWake; // no SA_RESTART: a blocked transfer returns EINTR
    sigaction(SIGUSR1, &wake, nullptr);

    SimState& s = sim_state();
    {
        std::lock_guard lock(s.mutex);
        sim_ensureInitialised(s);
    }
    Gadget g;
    g.dir = dir;
    int result = 0;
    while (!stopRequested) {
        bool plugged;
        {
            std::lock_guard lock(s.mutex);
            sim_tick(s);
            plugged = s.plugged;
        }
        if (plugged && g.control < 0 && connect(g) != 0) {
            result = -1;
            break;
        }
        if (!plugged && g.control >= 0)
            disconnect(g);
        if (g.control >= 0)
            serviceControl(g, 20);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    disconnect(g);
    return result;
}
