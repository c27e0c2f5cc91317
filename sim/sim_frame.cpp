// Frames on the wire: STX name [RS argument] ETX.
#include "sim/sim_internal.h"

namespace {

constexpr uint8_t Stx = 0x02;
constexpr uint8_t Etx = 0x03;
constexpr uint8_t Rs = 0x1E;

bool isNameByte(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

// Fails on a frame under 3 bytes or without STX first and ETX last; name and argument are cleared
// first, but a name followed by a bare RS fails with the name already set.
bool sim_parseFrame(const uint8_t* frame, size_t length, std::string* name,
                    std::vector<uint8_t>* argument) {
    name->clear();
    argument->clear();
    if (length < 3 || frame[0] != Stx || frame[length - 1] != Etx) {
        return false;
    }
    size_t i = 1;
    // Name bytes run up to the first RS or the final ETX; any byte outside A-Z, 0-9 and '_' fails,
    // e.g. 02 'R' 'Q' 03 yields name "RQ" with no argument.
    while (i < length - 1 && frame[i] != Rs) {
        if (!isNameByte(frame[i])) {
            return false;
        }
        i++;
    }
    // STX directly followed by RS or ETX: an empty name.
    if (i == 1) {
        return false;
    }
    name->assign(reinterpret_cast<const char*>(frame + 1), i - 1);
    if (i < length - 1) {
        // RS must be followed by at least one argument byte.
        if (i + 1 == length - 1) {
            return false;
        }
        argument->assign(frame + i + 1, frame + length - 1);
    }
    return true;
}

// RS is added only when there is data, so an empty argument and no argument build the same frame.
std::vector<uint8_t> sim_buildFrame(const std::string& name, const uint8_t* data, size_t length) {
    std::vector<uint8_t> frame;
    frame.reserve(name.size() + length + 3);
    frame.push_back(Stx);
    frame.insert(frame.end(), name.begin(), name.end());
    if (length > 0) {
        frame.push_back(Rs);
        frame.insert(frame.end(), data, data + length);
    }
    frame.push_back(Etx);
    return frame;
}
