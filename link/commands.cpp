/*
 * Builds the boot-loader commands on top of the transport's frame sending and answer reading: the
 * address argument with its check byte, the BIN data block, one command-and-answer exchange, the
 * refusal message, the identity queries, the erase step and the two closing commands. Each command
 * is sent, its answer read, and flash_lastFailure consulted; only a refusal (LinkRefused) stops a
 * step, while a missing answer is judged only by flash_exchange. The erase step runs the queries,
 * ERASE, ADDR and BIN in that order and stops at the first failed send or refusal.
 */
#include "link/commands.h"

#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/messages.h"
#include "link/monitor.h"
#include "link/transport.h"
#include "superfile/catalogue.h"
#include "superfile/layout.h"

namespace {

// Answers that are read only so they do not linger on the pipe land here.
uint8_t scratchAnswer[FlashFrameSize];

// The count and the bytes are dropped; only flash_lastFailure tells the caller what came back.
void readAndForget(int timeoutMs) {
    flash_readAnswer(scratchAnswer, sizeof scratchAnswer, timeoutMs);
}

// Read without judging a missing answer, but a refusal stops the step. 0 or -1.
int readAndJudge(const char* command, const uint32_t* address, int timeoutMs) {
    readAndForget(timeoutMs);
    if (flash_lastFailure() != LinkRefused)
        return 0;
    flash_showRefusal(command, address);
    return -1;
}

// 0, or -1 when the command could not be sent or was refused; the connection ends either way.
int closeConnection(const char* command) {
    // The handle is closed and the monitor's grace period started even when the send failed or the
    // phone refused.
    int result = flash_sendCommand(command, nullptr, 0, TimeoutLoader) < 0 ? -1 : 0;
    if (result == 0) {
        readAndForget(TimeoutLoader);
        if (flash_lastFailure() == LinkRefused)
            result = -1;
    }
    flash_closeHandle(true);
    monitor_graceAfterClose();
    return result;
}

} // namespace

// Example: address 0 prints as "00000000", eight '0' characters of code 48 sum to 384, and 384 %
// 256 gives 128.
int flash_checkByte(uint32_t address) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(address));
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += static_cast<unsigned char>(digits[i]);
    return sum % 256;
}

void flash_addressArgument(uint32_t address, char out[11]) {
    // For address 0 this gives "0000000080": eight hex digits, then the check byte as two more.
    std::snprintf(out, 11, "%08X%02X", static_cast<unsigned>(address), flash_checkByte(address));
}

// The block must hold n + 3 bytes. Example: n = 300 gives length bytes 1 and 44; the check byte
// sums both length bytes and all data, modulo 256.
size_t flash_fillDataBlock(uint8_t* block, size_t n) {
    block[0] = static_cast<uint8_t>(n / 256);
    block[1] = static_cast<uint8_t>(n % 256);
    unsigned sum = 0;
    for (size_t i = 0; i < n + 2; ++i)
        sum += block[i];
    block[n + 2] = static_cast<uint8_t>(sum % 256);
    return n + 3;
}

int flash_exchange(const char* name, const uint8_t* argument, size_t length, int timeoutMs,
                   uint8_t* answer, size_t capacity) {
    if (flash_sendCommand(name, argument, length, timeoutMs) < 0)
        return -1;
    int count = flash_readAnswer(answer, capacity, timeoutMs);
    // Unlike readAndJudge, a missing answer (negative count) fails here too.
    if (count < 0 || flash_lastFailure() == LinkRefused)
        return -1;
    return count;
}

void flash_showRefusal(const char* command, const uint32_t* address) {
    std::string text = appState.texts.slots[SlotRefused];
    text += ' ';
    text += command;
    if (address) {
        char digits[16];
        std::snprintf(digits, sizeof digits, " 0x%08X", static_cast<unsigned>(*address));
        text += digits;
    }
    // The phone's own words, quoted inside the language's sentence.
    std::string answer = flash_lastAnswerName();
    // The answer's data is appended only when it has any characters.
    if (flash_lastAnswerData()[0])
        answer += std::string(" ") + flash_lastAnswerData();
    text += "; " + msg_fill(SlotAnswered, answer);
    msg_errorText(text.c_str());
}

int flash_queryInfo() {
    for (const char* query : {"RQVN", "RQSN", "RQSF"}) {
        if (flash_sendCommand(query, nullptr, 0, TimeoutQuery) < 0) {
            // A stopped link ends the queries without a message of its own.
            if (flash_lastFailure() != LinkStopped)
                msg_error(SlotQueryFailed);
            return -1;
        }
        if (readAndJudge(query, nullptr, TimeoutQuery) < 0)
            return -1;
    }
    return 0;
}

int flash_eraseAndWriteMap(uint32_t firstGroupAddress) {
    if (flash_queryInfo() < 0)
        return -1;

    static const uint8_t eraseArgument = 0x80;
    if (flash_sendCommand("ERASE", &eraseArgument, 1, TimeoutErase) < 0) {
        msg_errorText("ERASE");
        return -1;
    }
    if (readAndJudge("ERASE", nullptr, TimeoutErase) < 0)
        return -1;

    uint32_t address = firstGroupAddress;
    // The erase step never names the loader's load address itself but the address 8 bytes on;
    // every other first-group address is sent as it is.
    if (address == LoaderAddress)
        address = LoaderAddress + 8;
    char argument[11];
    flash_addressArgument(address, argument);
    if (flash_sendCommand("ADDR", reinterpret_cast<const uint8_t*>(argument), 10, TimeoutErase) <
        0) {
        msg_error(SlotEraseAddr);
        return -1;
    }
    // The refusal names the address actually sent, so the loader's address shows as 8 bytes on.
    if (readAndJudge("ADDR", &address, TimeoutErase) < 0)
        return -1;

    // The code-group map block goes out as the BIN argument unchanged.
    if (flash_sendCommand("BIN", CodeGroupMapBlock, CodeGroupMapBlockSize, TimeoutBlock) < 0) {
        msg_error(SlotEraseMap);
        return -1;
    }
    return readAndJudge("BIN", &address, TimeoutBlock);
}

int flash_restart() {
    return closeConnection("RESTART");
}

void flash_powerDown() {
    closeConnection("POWER_DOWN");
}
