// Inside the simulated phone: its one state record and the operations on it.
// Every sim_* operation here expects the state's mutex to be held by the caller.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/sim.h"

constexpr uint32_t SimLoaderBase = 0x08000000;
constexpr uint32_t SimLoaderSize = 0x00019000;
// The code-group memory, from CG3 (a range only the code-group map names) to the end of
// CG8; the hole between CG7 and CG0 (SimHoleBase..SimHoleEnd) is no memory.
constexpr uint32_t SimFlashBase = 0x1000F000;
constexpr uint32_t SimFlashSize = 0x13F80000 - 0x1000F000;
constexpr uint32_t SimHoleBase = 0x10030000;
constexpr uint32_t SimHoleEnd = 0x10040000;
constexpr size_t SimMaxFrame = 10240;

// The memory image: both regions, stored complemented so that the zero pages of a new
// (sparse) state file or of fresh anonymous memory read as erased flash (0xFF).
struct SimMemory {
    uint8_t* bytes = nullptr; // SimLoaderSize + SimFlashSize bytes after the header
    uint8_t* view = nullptr;  // the whole mapping
    size_t viewSize = 0;
    bool fileBacked = false;
    intptr_t file = -1;    // descriptor or HANDLE of the state file
    intptr_t mapping = -1; // mapping HANDLE on Windows
    size_t touched = 0;    // bytes accessed since the pages were last let go
};

struct SimFaultRule {
    SimFault fault;
    int n;
    std::string name;
    int value;
    bool done;
};

// A BIN whose data the flash takes wrongly while the answer is as usual.
struct SimBinFault {
    int n;     // the n-th BIN since the reset, counted from 1
    bool drop; // nothing is written; otherwise the first data byte lands inverted
};

struct SimTimedPlug {
    double atMs;
    bool plug;
};

struct SimState {
    std::mutex mutex;
    bool initialised = false;
    std::chrono::steady_clock::time_point start;

    // The bus.
    bool plugged = true;
    int generation = 1; // grows at every plug-in; handles of an older one are stale
    bool secondPhone = false;
    bool secondOpenable = false; // the second phone plays the first one's part too
    bool bussesFound = false;
    bool leaveAfterAnswer = false;
    std::vector<SimTimedPlug> timedPlugs;
    int replugMs = -1;

    // Settings of the scenario.
    std::string versionText;
    bool usbDelay = false;
    bool sleepTimeouts = false;
    bool zeroLengthPacket = true; // after an answer whose length is a multiple of 64
    SimAfterClose afterClose = SimAfterClose::Gone;
    int afterCloseReplugMs = 0;
    int claimFailures = 0; // < 0: always
    std::vector<SimFaultRule> faults;
    std::vector<SimBinFault> binFaults;
    std::vector<uint32_t> stuckBytes; // flash bytes whose lowest bit never takes a write

    // The phone.
    SimMode mode = SimMode::BootLoader;
    bool addressSet = false;
    uint32_t address = 0;
    bool mapPending = false;
    bool loaderWritten = false;
    uint32_t loaderBase = 0;
    std::vector<uint8_t> lastMap;
    std::deque<std::vector<uint8_t>> answers;
    std::deque<std::vector<uint8_t>> lateAnswers; // queued once a read has timed out
    int binCount = 0;                             // BIN commands that reached the phone
    int commandCount = 0;
    std::map<std::string, int> nameCounts;
    SimMemory memory;

    // Handles handed out by usb_open and not yet closed.
    std::set<void*> handles;

    // Wire log.
    std::vector<SimFrame> log;
    size_t logBytes = 0;
    bool logCapture = false; // keep frames in memory for sim_wireLog
    FILE* logFile = nullptr;

    // Delay model: the moment the bus is free again.
    std::chrono::steady_clock::time_point busFree;
};

SimState& sim_state();
// Initialises from the environment on the first call of a process.
void sim_ensureInitialised(SimState& s);
double sim_nowMs(const SimState& s);
// Applies due timed plug events and a pending leave.
void sim_tick(SimState& s);
void sim_setPlugged(SimState& s, bool plugged);
int sim_applyDirective(SimState& s, const std::string& line);
void sim_resetLocked(SimState& s);

// Memory (sim_memory_*.cpp for the mapping, sim_memory.cpp for addresses).
int sim_memoryOpenAnonymous(SimMemory& m);
int sim_memoryOpenFile(SimMemory& m, const std::string& path);
void sim_memoryClose(SimMemory& m);
// Offset of [address, address + length) in the memory, or -1 when it is not inside one
// region; loaderOnly restricts it to the RAM loader's region.
long sim_memoryOffset(uint32_t address, size_t length, bool loaderOnly);
void sim_memoryRead(SimMemory& m, long offset, uint8_t* out, size_t length);
void sim_memoryWrite(SimMemory& m, long offset, const uint8_t* in, size_t length);
// Makes [offset, offset + length) read as erased flash (0xFF).
void sim_memoryErase(SimMemory& m, long offset, size_t length);
// The erase that ERASE announces and the code-group map that follows it carries out: every
// range the map names, and every code group the phone knows that the map leaves out.
void sim_eraseByMap(SimMemory& m, const std::vector<uint8_t>& mapArgument);
// Counts an access; now and then lets go of the state file's pages: the file keeps them,
// and the program that loaded us is not charged for memory it never had.
void sim_memoryRelease(SimMemory& m, size_t length);

// A command frame reaches the phone: counted, its answer queued, its faults applied; -1
// when its write is to fail (the phone saw nothing of it).
int sim_receiveCommand(SimState& s, const uint8_t* frame, size_t length);
// The phone's answer to one frame, as a whole frame.
std::vector<uint8_t> sim_answerFrame(SimState& s, const uint8_t* frame, size_t length);
// Name of a frame ("" when it has none); the argument is what follows RS.
bool sim_parseFrame(const uint8_t* frame, size_t length, std::string* name,
                    std::vector<uint8_t>* argument);
std::vector<uint8_t> sim_buildFrame(const std::string& name, const uint8_t* data, size_t length);

// Wire log.
void sim_logFrame(SimState& s, SimDirection direction, const uint8_t* frame, size_t length);
void sim_logEvent(SimState& s, const std::string& what);
