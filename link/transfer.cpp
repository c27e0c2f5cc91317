/*
 * Moves images between files on this computer and the phone while a worker holds the link.
 * flash_writeImage reads the file in blockSize chunks straight into the shared block buffer, two
 * bytes in, and hands each chunk to flash_writeBlock, which sends ADDR and then BIN.
 * flash_startLoader uses that upload and then sends RQRC and JUMP to start a loader.
 * flash_readRange starts the read loader once per connection and then issues READ steps into a
 * ".part" file, which takes the image's name only when every step succeeded. The static buffers
 * are shared by every call, so these functions must not run at the same time.
 */
#include "link/transfer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
#include "superfile/layout.h"

namespace {

// One BIN block and one READ answer for the whole process.
uint8_t blockBuffer[MaxBlockData + 3];
uint8_t readAnswer[ReadAnswerSize];
// Receives the answer of every ADDR, BIN, RQRC and JUMP; only whether the exchange succeeded is
// used, never the data.
uint8_t loaderAnswer[FlashFrameSize];

// Examples: 512 of 2048 gives 25; an unknown total of 0 gives 100 from the first block on.
int percentOf(uint64_t done, uint64_t total) {
    if (total == 0 || done >= total)
        return 100;
    return static_cast<int>(done * 100 / total);
}

// A file of this computer failed: its name and the system's reason, and the job's report
// blames no phone for it.
void localFailure(const std::string& imagePath, int error) {
    msg_errorWithPath(SlotImageCreate, imagePath + ": " + std::strerror(error), "\n");
    flash_noteLocalFailure();
}

// After a failed exchange: a refusal names itself, a missing answer gets the no-answer
// text; a failed write has shown its message.
void showFailure(const char* command, const uint32_t* address) {
    // LinkStopped and LinkLocal fall through here without any message.
    if (flash_lastFailure() == LinkRefused)
        flash_showRefusal(command, address);
    else if (flash_lastFailure() == LinkNoAnswer)
        msg_error(SlotNoAnswer);
}

// One command and its answer; -1 after the message of what went wrong.
int exchange(const char* name, const uint8_t* argument, size_t length, int timeoutMs,
             const uint32_t* address) {
    if (flash_exchange(name, argument, length, timeoutMs, loaderAnswer, sizeof loaderAnswer) >= 0)
        return 0;
    showFailure(name, address);
    return -1;
}

int sendAddress(uint32_t address, int timeoutMs) {
    // Only the first 10 characters go out as the ADDR argument.
    char argument[11];
    flash_addressArgument(address, argument);
    return exchange("ADDR", reinterpret_cast<const uint8_t*>(argument), 10, timeoutMs, &address);
}

// The READ steps of [start, end) into file; 0, or -1 after a message.
int readSteps(FILE* file, uint32_t start, uint32_t end, int row, const std::string& imagePath) {
    // 64-bit, so a range that ends at the top of the address space still ends.
    const uint64_t range = end > start ? uint64_t(end) - start : 0;
    // Counted in 64 bits. When the range is not a multiple of ReadStep, the last step still writes
    // a whole ReadStep. For example, a range of 0x500 bytes takes two steps and writes 2048 bytes.
    uint64_t done = 0;
    int shown = 0;
    uint8_t step[ReadStep];
    while (done < range) {
        if (flash_readStep(static_cast<uint32_t>(uint64_t(start) + done), step) < 0)
            return -1;
        // Reset so that an fwrite that fails without setting errno is reported as EIO rather than
        // as a stale error.
        errno = 0;
        if (std::fwrite(step, 1, ReadStep, file) != ReadStep) {
            localFailure(imagePath, errno != 0 ? errno : EIO);
            return -1;
        }
        done += ReadStep;
        int percent = percentOf(done, range);
        // Progress is redrawn only after a gain of at least 2 points, so a range causes at most
        // about 50 UI updates.
        if (percent - shown >= 2) {
            shown = percent;
            char text[16];
            std::snprintf(text, sizeof text, "%i%%", percent);
            ui_setGroupProgress(row, text);
            ui_setProgress(percent);
        }
    }
    return 0;
}

} // namespace

int flash_writeImage(const char* path, uint32_t startAddress, int blockSize) {
    // The buffer holds MaxBlockData bytes of data behind its two leading bytes.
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
    // When the size cannot be read, total becomes 0 and the bar jumps straight to 100.
    uint64_t total = std::filesystem::file_size(path, error);
    if (error)
        total = 0;

    ui_setProgress(0);
    uint64_t sent = 0;
    int shown = 0;
    uint32_t address = startAddress;
    for (;;) {
        // Reading at blockBuffer + 2 lets flash_writeBlock skip its copy.
        size_t n = std::fread(blockBuffer + 2, 1, static_cast<size_t>(blockSize), file.get());
        if (n < static_cast<size_t>(blockSize) && std::ferror(file.get())) {
            // A read error must not pass for the end of the image.
            msg_errorWithPath(SlotImageOpen, path, "\n");
            return -1;
        }
        // Reached when the file size is an exact multiple of blockSize: the previous block was
        // full and this read found nothing.
        if (n == 0)
            break;
        if (flash_writeBlock(address, blockBuffer + 2, n) < 0)
            return -1;
        address += static_cast<uint32_t>(n);
        sent += n;
        int percent = percentOf(sent, total);
        if (percent - shown >= 2) {
            shown = percent;
            ui_setProgress(percent);
        }
        // A short read without an error is the end of the file, so no further fread is made.
        if (n < static_cast<size_t>(blockSize))
            break;
    }
    return 0;
}

int flash_startLoader(const char* path, uint32_t loadAddress, int blockSize) {
    if (flash_writeImage(path, loadAddress, blockSize) < 0)
        return -1;

    // Entry 0 of the catalogue gives the range for RQRC. The argument is "%08X,%08X": 17
    // characters plus the terminator, which is why the buffer is 18.
    const CodeGroup& loader = CodeGroupCatalogue[0];
    char range[18];
    std::snprintf(range, sizeof range, "%08X,%08X", static_cast<unsigned>(loader.start),
                  static_cast<unsigned>(catalogue_lastAddress(loader)));
    if (flash_exchange("RQRC", reinterpret_cast<const uint8_t*>(range), 17, TimeoutLoader,
                       loaderAnswer, sizeof loaderAnswer) < 0) {
        // A stop the user asked for sends nothing further and shows no message.
        if (flash_lastFailure() == LinkStopped)
            return -1;
        if (flash_lastFailure() == LinkRefused)
            flash_showRefusal("RQRC", nullptr);
        msg_error(SlotLoaderRange);
        return -1;
    }
    char jump[11];
    // The loader is entered 0x10 bytes past its load address; for example, a load at 0x1000 jumps
    // to 0x1010.
    uint32_t entry = loadAddress + 0x10;
    flash_addressArgument(entry, jump);
    if (flash_exchange("JUMP", reinterpret_cast<const uint8_t*>(jump), 10, TimeoutLoader,
                       loaderAnswer, sizeof loaderAnswer) < 0) {
        if (flash_lastFailure() == LinkStopped)
            return -1;
        if (flash_lastFailure() == LinkRefused)
            flash_showRefusal("JUMP", &entry);
        msg_error(SlotLoaderJump);
        return -1;
    }
    msg_log(SlotLoaderStarted);
    return 0;
}

int flash_startReadLoader(int blockSize) {
    // flash_closeHandle clears this flag, so each new connection uploads the loader again.
    if (flash_loaderRunning())
        return 0;
    std::string loaderPath = path_join(appState.installPath, LoaderFileName);
    if (flash_startLoader(loaderPath.c_str(), LoaderAddress, blockSize) < 0)
        return -1;
    if (flash_queryInfo() < 0)
        return -1;
    // Set only after the queries succeed, so a failed start is retried on the next read-out.
    flash_setLoaderRunning(true);
    return 0;
}

int flash_readRange(uint32_t start, uint32_t end, int row, int blockSize) {
    ui_setProgress(0);
    if (flash_startReadLoader(blockSize) < 0)
        return -1;

    std::string imagePath = path_join(appState.workDir, path_imageName(start));
    std::string partPath = imagePath + ".part";
    errno = 0;
    // errno is reset so that a failed open without an errno is reported as EIO.
    File file = file_open(partPath, "wb");
    if (!file) {
        localFailure(imagePath, errno != 0 ? errno : EIO);
        return -1;
    }
    // An older image of the range no longer says what the phone holds.
    std::remove(imagePath.c_str());
    int result = readSteps(file.get(), start, end, row, imagePath);
    errno = 0;
    // A close error counts only when reading succeeded; an earlier failure has already shown its
    // message.
    if (file_close(&file) != 0 && result == 0) {
        localFailure(imagePath, errno != 0 ? errno : EIO);
        result = -1;
    }
    errno = 0;
    if (result == 0 && file_replace(partPath.c_str(), imagePath.c_str()) != 0) {
        localFailure(imagePath, errno != 0 ? errno : EIO);
        result = -1;
    }
    // On any failure the partial file is deleted, and the old image was already removed before
    // reading.
    if (result != 0)
        std::remove(partPath.c_str());
    return result;
}

int flash_readStep(uint32_t address, uint8_t* out) {
    char argument[16];
    // The argument is 13 characters, and 0400 is ReadStep in hex. For example, address 0x10000
    // gives "00010000,0400".
    std::snprintf(argument, sizeof argument, "%08X,0400", static_cast<unsigned>(address));
    int count = flash_exchange("READ", reinterpret_cast<const uint8_t*>(argument), 13, TimeoutRead,
                               readAnswer, sizeof readAnswer);
    if (count < 0) {
        showFailure("READ", &address);
        return -1;
    }
    // Two leading data bytes, the step, and the closing ETX; a shorter answer would put
    // bytes of no memory into the image.
    if (count < static_cast<int>(2 + ReadStep + 1)) {
        msg_error(SlotNoAnswer);
        return -1;
    }
    std::memcpy(out, readAnswer + 2, ReadStep);
    return 0;
}

int flash_writeBlock(uint32_t address, const uint8_t* bytes, size_t n) {
    if (n > static_cast<size_t>(MaxBlockData))
        return -1;
    // memmove rather than memcpy, because bytes may point into blockBuffer itself.
    if (bytes != blockBuffer + 2)
        std::memmove(blockBuffer + 2, bytes, n);
    // Builds the BIN argument around the n data bytes in blockBuffer and returns its length.
    size_t length = flash_fillDataBlock(blockBuffer, n);
    if (sendAddress(address, TimeoutBlock) < 0 ||
        exchange("BIN", blockBuffer, length, TimeoutBlock, &address) < 0)
        return -1;
    return 0;
}
