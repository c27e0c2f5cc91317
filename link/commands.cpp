#include "link/commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/messages.h"
#include "link/monitor.h"
#include "link/transport.h"
#include "superfile/catalogue.h"

namespace {

// Answers that are read only so they do not linger on the pipe land here.
uint8_t scratchAnswer[FlashFrameSize];

void readAndForget(int timeoutMs) {
    flash_readAnswer(scratchAnswer, sizeof scratchAnswer, timeoutMs);
}

void closeConnection(const char* command) {
    flash_sendCommand(command, nullptr, 0, TimeoutLoader);
    readAndForget(TimeoutLoader);
    flash_closeHandle(true);
    monitor_graceAfterClose();
}

} // namespace

int flash_checkByte(uint32_t address) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(address));
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += static_cast<unsigned char>(digits[i]);
    return sum % 256;
}

void flash_addressArgument(uint32_t address, char out[11]) {
    std::snprintf(out, 11, "%08X%02X", static_cast<unsigned>(address), flash_checkByte(address));
}

size_t flash_fillDataBlock(uint8_t* block, size_t n) {
    block[0] = static_cast<uint8_t>(n / 256);
    block[1] = static_cast<uint8_t>(n % 256);
    unsigned sum = 0;
    for (size_t i = 0; i < n + 2; ++i)
        sum += block[i];
    block[n + 2] = static_cast<uint8_t>(sum % 256);
    return n + 3;
}

int flash_queryInfo() {
    for (const char* query : {"RQVN", "RQSN", "RQSF"}) {
        if (flash_sendCommand(query, nullptr, 0, TimeoutQuery) < 0) {
            msg_error(SlotQueryFailed);
            return -1;
        }
        readAndForget(TimeoutQuery);
    }
    return 0;
}

int flash_eraseAndWriteMap(const char* firstGroupAddress) {
    if (flash_queryInfo() < 0)
        return -1;

    static const uint8_t eraseArgument = 0x80;
    if (flash_sendCommand("ERASE", &eraseArgument, 1, TimeoutErase) < 0) {
        msg_errorText("ERASE");
        return -1;
    }
    readAndForget(TimeoutErase);

    // strtoull: a 32-bit long (Windows) would clip addresses from 0x80000000 on.
    auto address = static_cast<uint32_t>(std::strtoull(firstGroupAddress, nullptr, 0));
    if (address == 0x08000000)
        address = 0x08000008;
    char argument[11];
    flash_addressArgument(address, argument);
    if (flash_sendCommand("ADDR", reinterpret_cast<const uint8_t*>(argument), 10, TimeoutErase) <
        0) {
        msg_error(SlotEraseAddr);
        return -1;
    }
    readAndForget(TimeoutErase);

    if (flash_sendCommand("BIN", CodeGroupMapBlock, CodeGroupMapBlockSize, TimeoutBlock) < 0) {
        msg_error(SlotEraseMap);
        return -1;
    }
    readAndForget(TimeoutBlock);
    return 0;
}

void flash_restart() {
    closeConnection("RESTART");
}

void flash_powerDown() {
    closeConnection("POWER_DOWN");
}
