// The phone's side of the command set: what the boot loader and the RAM loader answer.
#include <cstdio>
#include <cstring>

#include "sim/sim_internal.h"

namespace {

// Wraps a reply frame whose argument is the text's bytes. With the default empty text, the frame
// carries a zero-length argument.
std::vector<uint8_t> answer(const std::string& name, const std::string& text = "") {
    return sim_buildFrame(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Every refusal is an ERR frame whose argument is a short reason word such as ARG, RANGE or STATE.
std::vector<uint8_t> error(const char* reason) {
    return answer("ERR", reason);
}

// Only digits and capital A to F pass, so a lower-case "0a" is refused.
bool isUpperHex(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// n upper-case hex digits at p; -1 when one is not.
long long parseHex(const uint8_t* p, size_t n) {
    long long value = 0;
    for (size_t i = 0; i < n; i++) {
        if (!isUpperHex(p[i])) {
            return -1;
        }
        // Each digit shifts the value by four bits: "1F" gives 1*16+15 = 31. Eight digits reach at
        // most 0xFFFFFFFF, which fits in long long, so -1 stays free as the failure mark.
        value = value * 16 + (p[i] <= '9' ? p[i] - '0' : p[i] - 'A' + 10);
    }
    return value;
}

// The ten characters of ADDR and JUMP: "%08X%02X", the check byte being the sum of the
// eight digits' codes. Returns ARG or ADDRCHK as the reason of a refusal.
const char* parseAddress(const std::vector<uint8_t>& arg, uint32_t* address) {
    if (arg.size() != 10) {
        return "ARG";
    }
    long long value = parseHex(arg.data(), 8);
    long long check = parseHex(arg.data() + 8, 2);
    if (value < 0 || check < 0) {
        return "ARG";
    }
    // Example: "00000000" has digit codes summing to 8*0x30 = 0x180, whose low byte makes the
    // expected check "80".
    unsigned sum = 0;
    for (int i = 0; i < 8; i++) {
        sum += arg[i];
    }
    if ((sum & 0xFF) != unsigned(check)) {
        return "ADDRCHK";
    }
    *address = uint32_t(value);
    return nullptr;
}

std::string hex8(uint32_t value) {
    char text[9];
    snprintf(text, sizeof text, "%08X", unsigned(value));
    return text;
}

std::vector<uint8_t> onAddr(SimState& s, const std::vector<uint8_t>& arg) {
    uint32_t address = 0;
    if (const char* why = parseAddress(arg, &address)) {
        return error(why);
    }
    // The boot loader writes only the RAM loader's region.
    bool loaderOnly = s.mode == SimMode::BootLoader;
    // With loaderOnly set, the lookup accepts only the loader region. Just the first byte is
    // checked here; each BIN checks its own length.
    if (sim_memoryOffset(address, 1, loaderOnly) < 0) {
        return error("RANGE");
    }
    // The address stays until the next ADDR or JUMP, because BIN does not advance it. Each block
    // meant for another place needs its own ADDR.
    s.address = address;
    s.addressSet = true;
    return answer("ADDR", hex8(address));
}

// The silent faults of the flash for the BIN being written: true when it is dropped,
// otherwise data is changed as the scenario says.
bool flashFaults(SimState& s, uint32_t address, std::vector<uint8_t>* data) {
    // binCount counts each flash BIN that passed the checks, dropped ones included, so fault N
    // means the N-th such block since reset.
    ++s.binCount;
    for (const SimBinFault& fault : s.binFaults) {
        if (fault.n != s.binCount) {
            continue;
        }
        if (fault.drop) {
            return true;
        }
        // A matching non-drop fault inverts the first data byte, while the answer still reports
        // success.
        if (!data->empty()) {
            (*data)[0] = uint8_t(~(*data)[0]);
        }
    }
    for (uint32_t stuck : s.stuckBytes) {
        // The test uses a subtraction so that address plus size cannot overflow. With address
        // 0x1000, 16 bytes and a stuck byte at 0x1005, bit 0 of data[5] is flipped.
        if (stuck >= address && stuck - address < data->size()) {
            (*data)[stuck - address] ^= 0x01;
        }
    }
    return false;
}

std::vector<uint8_t> onBin(SimState& s, const std::vector<uint8_t>& arg) {
    if (arg.size() < 3) {
        return error("LENGTH");
    }
    // The argument is a big-endian two-byte length n, then n data bytes, then a check byte.
    size_t n = size_t(arg[0]) * 256 + arg[1];
    if (arg.size() != n + 3) {
        return error("LENGTH");
    }
    unsigned sum = 0;
    // The check covers both length bytes and the data. For {0x00, 0x01, 0x41} the sum is 0x42, so
    // the trailing byte must be 0x42.
    for (size_t i = 0; i < n + 2; i++) {
        sum += arg[i];
    }
    if ((sum & 0xFF) != arg[n + 2]) {
        return error("BINCHK");
    }
    // Checks run in this order: LENGTH, BINCHK, NOADDR, then the map case, then RANGE. The first
    // failure decides the reason.
    if (!s.addressSet) {
        return error("NOADDR");
    }
    if (s.mapPending) {
        // The block after ERASE tells the loader the layout; it is not flash contents. The
        // erase that ERASE announced covers what the map names.
        s.mapPending = false;
        // lastMap keeps the whole raw argument, length and check bytes included, for sim_lastMap
        // to hand back.
        s.lastMap = arg;
        sim_eraseByMap(s.memory, arg);
        return answer("BIN");
    }
    bool loaderOnly = s.mode == SimMode::BootLoader;
    // In the boot loader, the whole n-byte span must lie in the loader region.
    long offset = sim_memoryOffset(s.address, n, loaderOnly);
    if (offset < 0) {
        return error("RANGE");
    }
    std::vector<uint8_t> data(arg.begin() + 2, arg.begin() + 2 + long(n));
    bool dropped = flashFaults(s, s.address, &data);
    if (!dropped) {
        sim_memoryWrite(s.memory, offset, data.data(), n);
    }
    // The first BIN in the boot loader fixes loaderBase, even when a fault dropped its data. JUMP
    // later checks its target against this value.
    if (s.mode == SimMode::BootLoader && !s.loaderWritten) {
        s.loaderWritten = true;
        s.loaderBase = s.address;
    }
    return answer("BIN");
}

std::vector<uint8_t> onJump(SimState& s, const std::vector<uint8_t>& arg) {
    uint32_t address = 0;
    if (const char* why = parseAddress(arg, &address)) {
        return error(why);
    }
    // JUMP is accepted only from the boot loader after a BIN, and only to loaderBase + 0x10. A
    // loader written at 0x03000000 must be entered at 0x03000010.
    if (s.mode != SimMode::BootLoader || !s.loaderWritten || address != s.loaderBase + 0x10) {
        return error("STATE");
    }
    s.mode = SimMode::RamLoader;
    // Clearing addressSet makes the RAM loader refuse BIN with NOADDR until a fresh ADDR arrives.
    s.addressSet = false;
    return answer("JUMP", hex8(address));
}

std::vector<uint8_t> onRqrc(SimState& s, const std::vector<uint8_t>& arg) {
    // The argument is "%08X,%08X": the first and last address, both included.
    if (arg.size() != 17 || arg[8] != ',') {
        return error("ARG");
    }
    long long first = parseHex(arg.data(), 8);
    long long last = parseHex(arg.data() + 9, 8);
    if (first < 0 || last < 0 || last < first) {
        return error("ARG");
    }
    // Example: first 0x100 and last 0x103 give length 4. The span is checked against all of memory
    // in either mode.
    size_t length = size_t(last - first + 1);
    long offset = sim_memoryOffset(uint32_t(first), length, false);
    if (offset < 0) {
        return error("RANGE");
    }
    std::vector<uint8_t> bytes(length);
    sim_memoryRead(s.memory, offset, bytes.data(), length);
    unsigned sum = 0;
    for (uint8_t b : bytes) {
        sum += b;
    }
    char text[5];
    // The reply is the byte sum modulo 0x10000, written as four capital hex digits.
    snprintf(text, sizeof text, "%04X", sum & 0xFFFF);
    return answer("RQRC", text);
}

std::vector<uint8_t> onRead(SimState& s, const std::vector<uint8_t>& arg) {
    static const char Tail[] = ",0400";
    // Only the fixed form "XXXXXXXX,0400" is taken, so every read is 0x400 = 1024 bytes.
    if (arg.size() != 13 || memcmp(arg.data() + 8, Tail, 5) != 0) {
        return error("ARG");
    }
    long long address = parseHex(arg.data(), 8);
    if (address < 0) {
        return error("ARG");
    }
    // The mode is checked only after the argument is valid, so a malformed READ in the boot loader
    // gets ARG rather than STATE.
    if (s.mode != SimMode::RamLoader) {
        return error("STATE");
    }
    long offset = sim_memoryOffset(uint32_t(address), 0x400, false);
    if (offset < 0) {
        return error("RANGE");
    }
    std::vector<uint8_t> data(2 + 0x400);
    // The reply argument starts with the length 0x0400 as two big-endian bytes, followed by the
    // 1024 bytes read.
    data[0] = 0x04;
    data[1] = 0x00;
    sim_memoryRead(s.memory, offset, data.data() + 2, 0x400);
    return sim_buildFrame("READ", data.data(), data.size());
}

} // namespace

std::vector<uint8_t> sim_answerFrame(SimState& s, const uint8_t* frame, size_t length) {
    std::string name;
    std::vector<uint8_t> arg;
    // Frames over SimMaxFrame are refused before any parsing.
    if (length > SimMaxFrame || !sim_parseFrame(frame, length, &name, &arg)) {
        return error("FRAME");
    }
    bool noArgument = arg.empty();
    // These six commands take no argument, and any argument gets ARG.
    if (name == "RQVN" || name == "RQSN" || name == "RQSF" || name == "RQSW" || name == "RESTART" ||
        name == "POWER_DOWN") {
        if (!noArgument) {
            return error("ARG");
        }
        if (name == "RQVN") {
            // The version string answered depends on which loader is running.
            return answer(name, s.mode == SimMode::BootLoader ? "08.10" : "0A.21");
        }
        if (name == "RQSN") {
            return answer(name, "35407800123456700000000000000000");
        }
        if (name == "RQSF") {
            return answer(name, "SIMFLASH 64M");
        }
        if (name == "RQSW") {
            return answer(name, s.versionText);
        }
        // The phone answers, then leaves flash mode.
        s.leaveAfterAnswer = true;
        return answer(name);
    }
    if (name == "ADDR") {
        return onAddr(s, arg);
    }
    if (name == "BIN") {
        return onBin(s, arg);
    }
    if (name == "JUMP") {
        return onJump(s, arg);
    }
    if (name == "RQRC") {
        return onRqrc(s, arg);
    }
    if (name == "READ") {
        return onRead(s, arg);
    }
    if (name == "ERASE") {
        // ERASE takes exactly one argument byte, 0x80, and only the RAM loader accepts it.
        if (arg.size() != 1 || arg[0] != 0x80) {
            return error("ARG");
        }
        if (s.mode != SimMode::RamLoader) {
            return error("STATE");
        }
        // The next BIN is then read as the erase map instead of as data.
        s.mapPending = true;
        return answer(name);
    }
    // Any other command name gets UNKNOWN.
    return error("UNKNOWN");
}
