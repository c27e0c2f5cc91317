#include "link/transfer.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "link/commands.h"
#include "link/transport.h"
#include "platform/file.h"
#include "platform/platform.h"
#include "superfile/catalogue.h"

std::atomic<bool> loaderStarted{false};

namespace {

// One BIN block and one READ answer for the whole process.
uint8_t blockBuffer[MaxBlockData + 3];
uint8_t readAnswer[ReadAnswerSize];
uint8_t loaderAnswer[FlashFrameSize];

constexpr uint32_t RamLoaderAddress = 0x08000000;

int percentOf(uint64_t done, uint64_t total) {
    if (total == 0 || done >= total)
        return 100;
    return static_cast<int>(done * 100 / total);
}

int sendAddress(uint32_t address, int timeoutMs) {
    char argument[11];
    flash_addressArgument(address, argument);
    return flash_sendCommand("ADDR", reinterpret_cast<const uint8_t*>(argument), 10, timeoutMs);
}

// Sends one command and waits for its answer; -1 when the write failed (SlotSendFailed shown)
// or no answer came.
int exchange(const char* name, const uint8_t* argument, size_t length, int timeoutMs) {
    if (flash_sendCommand(name, argument, length, timeoutMs) < 0)
        return -1;
    return flash_readAnswer(loaderAnswer, sizeof loaderAnswer, timeoutMs) < 0 ? -1 : 0;
}

} // namespace

int flash_writeImage(const char* path, uint32_t startAddress) {
    const int blockSize = appState.writeSpeed;
    if (blockSize < 1 || blockSize > MaxBlockData) {
        msg_error(SlotBadBlockSize);
        return -1;
    }
    File file = file_open(path, "rb");
    if (!file) {
        msg_errorWithPath(SlotImageOpen, path, "\n");
        return -1;
    }
    std::error_code error;
    uint64_t total = std::filesystem::file_size(path, error);
    if (error)
        total = 0;

    ui_setProgress(0);
    uint64_t sent = 0;
    int shown = 0;
    uint32_t address = startAddress;
    for (;;) {
        size_t n = std::fread(blockBuffer + 2, 1, static_cast<size_t>(blockSize), file.get());
        if (n < static_cast<size_t>(blockSize) && std::ferror(file.get())) {
            // A read error must not pass for the end of the image.
            msg_errorWithPath(SlotImageOpen, path, "\n");
            return -1;
        }
        if (n == 0)
            break;
        size_t length = flash_fillDataBlock(blockBuffer, n);
        if (sendAddress(address, TimeoutBlock) < 0)
            return -1;
        if (flash_readAnswer(loaderAnswer, sizeof loaderAnswer, TimeoutBlock) < 0) {
            msg_error(SlotNoAnswer);
            return -1;
        }
        if (flash_sendCommand("BIN", blockBuffer, length, TimeoutBlock) < 0)
            return -1;
        if (flash_readAnswer(loaderAnswer, sizeof loaderAnswer, TimeoutBlock) < 0) {
            msg_error(SlotNoAnswer);
            return -1;
        }
        address += static_cast<uint32_t>(n);
        sent += n;
        int percent = percentOf(sent, total);
        if (percent - shown >= 2) {
            shown = percent;
            ui_setProgress(percent);
        }
        if (n < static_cast<size_t>(blockSize))
            break;
    }
    return 0;
}

int flash_startLoader(const char* path, uint32_t loadAddress) {
    if (flash_writeImage(path, loadAddress) < 0)
        return -1;

    const CodeGroup& loader = CodeGroupCatalogue[0];
    char range[18];
    std::snprintf(range, sizeof range, "%08X,%08X", static_cast<unsigned>(loader.start),
                  static_cast<unsigned>(catalogue_lastAddress(loader)));
    if (exchange("RQRC", reinterpret_cast<const uint8_t*>(range), 17, TimeoutLoader) < 0) {
        msg_error(SlotLoaderRange);
        return -1;
    }
    char jump[11];
    flash_addressArgument(loadAddress + 0x10, jump);
    if (exchange("JUMP", reinterpret_cast<const uint8_t*>(jump), 10, TimeoutLoader) < 0) {
        msg_error(SlotLoaderJump);
        return -1;
    }
    msg_log(SlotLoaderStarted);
    return 0;
}

int flash_readRange(uint32_t start, uint32_t end, int row) {
    ui_setProgress(0);
    if (!loaderStarted) {
        std::string loaderPath = path_join(appState.installPath, "Default.ldr");
        if (flash_startLoader(loaderPath.c_str(), RamLoaderAddress) < 0)
            return -1;
        if (flash_queryInfo() < 0)
            return -1;
        loaderStarted = true;
    }

    std::string imagePath = path_join(appState.workDir, path_imageName(start));
    File file = file_open(imagePath, "wb");
    if (!file) {
        msg_errorWithPath(SlotImageCreate, imagePath, "\n");
        return -1;
    }

    // 64-bit, so a range that ends at the top of the address space still ends.
    const uint64_t range = end > start ? uint64_t(end) - start : 0;
    uint64_t done = 0;
    int shown = 0;
    char argument[16];
    while (done < range) {
        uint64_t address = uint64_t(start) + done;
        std::snprintf(argument, sizeof argument, "%08X,0400", static_cast<unsigned>(address));
        if (flash_sendCommand("READ", reinterpret_cast<const uint8_t*>(argument), 13, TimeoutRead) <
            0)
            return -1;
        int count = flash_readAnswer(readAnswer, sizeof readAnswer, TimeoutRead);
        // Two leading data bytes, the step, and the closing ETX; a shorter answer would
        // put bytes of no memory into the image.
        if (count < static_cast<int>(2 + ReadStep + 1)) {
            msg_error(SlotNoAnswer);
            return -1;
        }
        if (std::fwrite(readAnswer + 2, 1, ReadStep, file.get()) != ReadStep) {
            msg_errorWithPath(SlotImageCreate, imagePath, "\n");
            return -1;
        }
        done += ReadStep;
        int percent = percentOf(done, range);
        if (percent - shown >= 2) {
            shown = percent;
            char text[16];
            std::snprintf(text, sizeof text, "%i%%", percent);
            ui_setGroupProgress(row, text);
            ui_setProgress(percent);
        }
    }
    if (file_close(&file) != 0) {
        msg_errorWithPath(SlotImageCreate, imagePath, "\n");
        return -1;
    }
    return 0;
}
