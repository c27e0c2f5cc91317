// How long full-speed USB takes to carry a transfer.
#include "sim/sim.h"

namespace {

constexpr size_t PacketBytes = 64;
constexpr size_t PacketsPerFrame = 19;

} // namespace

int sim_transferCostMs(size_t bytes) {
    size_t packets = (bytes + PacketBytes - 1) / PacketBytes;
    size_t frames = (packets + PacketsPerFrame - 1) / PacketsPerFrame;
    return frames < 1 ? 1 : int(frames);
}

int sim_exchangeCostMs(size_t commandBytes, size_t answerBytes) {
    return sim_transferCostMs(commandBytes) + sim_transferCostMs(answerBytes);
}
