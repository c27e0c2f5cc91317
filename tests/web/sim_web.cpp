// The simulated phone's protocol core behind a few plain calls, for the page tests' fake
// navigator.usb (tests/web/fake_usb.js): frames in and out, plug state, the memory.
#include <emscripten.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "sim/sim_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int ErrIo = -5;
constexpr int ErrNoDevice = -19;
constexpr int ErrOverflow = -75;
constexpr int ErrTimeout = -110;
int delayMs = 0;
// What the full-speed model says the transfers so far take at the least.
long floorMs = 0;

SimState& enter() {
    SimState& s = sim_state();
    sim_ensureInitialised(s);
    sim_tick(s);
    return s;
}

// The full-speed model: how long from now until this transfer has crossed the bus.
int occupyBus(SimState& s, size_t bytes) {
    floorMs += sim_transferCostMs(bytes);
    if (!s.usbDelay)
        return 0;
    Clock::time_point now = Clock::now();
    if (s.busFree + std::chrono::milliseconds(2) < now)
        s.busFree = now;
    s.busFree += std::chrono::milliseconds(sim_transferCostMs(bytes));
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(s.busFree - now).count());
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void simw_reset() {
    sim_reset();
}

EMSCRIPTEN_KEEPALIVE int simw_scenario(const char* directives) {
    return sim_setScenario(directives);
}

// 1 while the phone is on the bus; the generation tells a re-plug apart.
EMSCRIPTEN_KEEPALIVE int simw_plugged() {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    return s.plugged ? s.generation : 0;
}

// A command frame: its length, or a negative errno value.
EMSCRIPTEN_KEEPALIVE int simw_write(const uint8_t* frame, int length) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    delayMs = 0;
    if (!s.plugged)
        return ErrNoDevice;
    if (sim_receiveCommand(s, frame, size_t(length)) != 0)
        return ErrIo;
    delayMs = occupyBus(s, size_t(length));
    return length;
}

// The next answer into out: its length, ErrTimeout while there is none (the reader asks
// again), or a negative errno value.
EMSCRIPTEN_KEEPALIVE int simw_read(uint8_t* out, int capacity) {
    SimState& s = sim_state();
    std::lock_guard lock(s.mutex);
    enter();
    delayMs = 0;
    if (!s.plugged)
        return ErrNoDevice;
    if (s.answers.empty()) {
        while (!s.lateAnswers.empty()) {
            s.answers.push_back(std::move(s.lateAnswers.front()));
            s.lateAnswers.pop_front();
        }
        return ErrTimeout;
    }
    std::vector<uint8_t> reply = std::move(s.answers.front());
    s.answers.pop_front();
    delayMs = occupyBus(s, reply.size());
    int count = ErrOverflow;
    if (reply.size() <= size_t(capacity)) {
        std::memcpy(out, reply.data(), reply.size());
        count = int(reply.size());
    }
    sim_tick(s);
    return count;
}

EMSCRIPTEN_KEEPALIVE int simw_floorMs(int reset) {
    long value = floorMs;
    if (reset)
        floorMs = 0;
    return int(value);
}

// Milliseconds the last transfer takes on the modelled bus.
EMSCRIPTEN_KEEPALIVE int simw_delayMs() {
    return delayMs;
}

EMSCRIPTEN_KEEPALIVE int simw_commandCount(const char* name) {
    return sim_commandCount(name);
}

EMSCRIPTEN_KEEPALIVE int simw_memory(uint32_t address, uint32_t length, uint8_t* out) {
    std::vector<uint8_t> bytes = sim_memory(address, length);
    std::memcpy(out, bytes.data(), bytes.size());
    return int(bytes.size());
}

EMSCRIPTEN_KEEPALIVE int simw_setMemory(uint32_t address, const uint8_t* bytes, uint32_t length) {
    return sim_setMemory(address, std::vector<uint8_t>(bytes, bytes + length));
}

} // extern "C"
