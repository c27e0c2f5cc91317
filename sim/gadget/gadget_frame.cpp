#include "sim/gadget/gadget_frame.h"

#include <cstring>

#include "sim/sim_internal.h"

namespace {

constexpr uint8_t Stx = 0x02, Etx = 0x03, Rs = 0x1E;
constexpr size_t BinHeader = 7; // STX "BIN" RS and the two length bytes

} // namespace

size_t gadget_commandRemainder(const std::vector<uint8_t>& f) {
    if (f.size() > SimMaxFrame)
        return 0; // the phone refuses it as it stands
    if (f.size() >= BinHeader && f[0] == Stx && memcmp(&f[1], "BIN", 3) == 0 && f[4] == Rs) {
        // An ETX among the data ends nothing: the length bytes say where the frame ends.
        size_t total = (size_t(f[5]) << 8) + f[6] + BinHeader + 2;
        return total > f.size() ? total - f.size() : 0;
    }
    return !f.empty() && f.back() == Etx ? 0 : GadgetPacketSize;
}
