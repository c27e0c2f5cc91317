#include "jobs/verify_write.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "jobs/job_progress.h"
#include "link/commands.h"
#include "link/transfer.h"
#include "link/transport.h"
#include "platform/file_view.h"
#include "superfile/catalogue.h"
#include "superfile/imageset.h"

namespace {

constexpr int CaptionError = 23;

const char* slot(int n) {
    return appState.texts.slots[n];
}

std::string groupName(uint32_t address) {
    int number = catalogue_groupAt(address);
    if (number > 0 && CodeGroupCatalogue[number].label != nullptr)
        return CodeGroupCatalogue[number].label;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(address));
    return text;
}

std::string at(const std::string& group, uint32_t address) {
    char text[24];
    std::snprintf(text, sizeof text, " 0x%08X", unsigned(address));
    return group + text;
}

// One READ of the KiB at address; its 1024 bytes, or nullptr after the message.
const uint8_t* readStep(uint32_t address) {
    static uint8_t answer[ReadAnswerSize];
    char argument[16];
    std::snprintf(argument, sizeof argument, "%08X,0400", unsigned(address));
    if (flash_sendCommand("READ", reinterpret_cast<const uint8_t*>(argument), 13, TimeoutRead) < 0)
        return nullptr; // its message has been shown
    if (flash_readAnswer(answer, sizeof answer, TimeoutRead) < int(2 + ReadStep + 1)) {
        ui_showMessage(slot(SlotNoAnswer), slot(CaptionError), MessageError);
        return nullptr;
    }
    return answer + 2;
}

int exchange(const char* name, const uint8_t* argument, size_t length) {
    static uint8_t answer[FlashFrameSize];
    if (flash_sendCommand(name, argument, length, TimeoutBlock) < 0)
        return -1;
    if (flash_readAnswer(answer, sizeof answer, TimeoutBlock) < 0) {
        ui_showMessage(slot(SlotNoAnswer), slot(CaptionError), MessageError);
        return -1;
    }
    return 0;
}

// Writes length bytes at address once more, in blocks of the user's size.
int writeAgain(uint32_t address, const uint8_t* bytes, size_t length, int writeSpeed) {
    static uint8_t block[MaxBlockData + 3];
    size_t blockSize = size_t(writeSpeed);
    if (writeSpeed < 1 || blockSize > size_t(MaxBlockData))
        blockSize = ReadStep;
    for (size_t done = 0; done < length;) {
        size_t n = length - done < blockSize ? length - done : blockSize;
        std::memcpy(block + 2, bytes + done, n);
        size_t argumentLength = flash_fillDataBlock(block, n);
        char addressArgument[11];
        flash_addressArgument(address + uint32_t(done), addressArgument);
        if (exchange("ADDR", reinterpret_cast<const uint8_t*>(addressArgument), 10) != 0 ||
            exchange("BIN", block, argumentLength) != 0)
            return -1;
        done += n;
    }
    return 0;
}

// Reads one image back; 0 when it is (or has been made) equal, -1 after the message.
int verifyImage(uint32_t address, const std::string& name, int blockSize) {
    std::string path = imageset_imagePath(appState.workDir, address);
    FileView view;
    if (fileview_open(path, &view, false) != 0) {
        std::string text = std::string(slot(27)) + " " + path + "\n";
        ui_showMessage(text.c_str(), slot(CaptionError), MessageError);
        return -1;
    }
    ui_setProgress(0);
    int shown = 0;
    for (size_t offset = 0; offset < view.size; offset += ReadStep) {
        uint32_t step = address + uint32_t(offset);
        size_t length = view.size - offset < ReadStep ? view.size - offset : ReadStep;
        const uint8_t* expected = view.data + offset;
        const uint8_t* read = readStep(step);
        if (read == nullptr)
            return -1;
        if (std::memcmp(read, expected, length) != 0) {
            if (writeAgain(step, expected, length, blockSize) != 0 ||
                (read = readStep(step)) == nullptr)
                return -1;
            if (std::memcmp(read, expected, length) != 0) {
                std::string text = std::string(slot(SlotVerifyFailed)) + " " + at(name, step);
                ui_showMessage(text.c_str(), slot(CaptionError), MessageError);
                return -1;
            }
            ui_appendLog((std::string(slot(SlotVerifyRepaired)) + " " + at(name, step)).c_str());
        }
        int percent = int((offset + length) * 100 / view.size);
        if (percent - shown >= 2) {
            shown = percent;
            ui_setProgress(percent);
        }
    }
    return 0;
}

} // namespace

int verify_writtenImages(const std::vector<uint32_t>& addresses, int blockSize) {
    size_t count = addresses.size() > 1 ? addresses.size() - 1 : 0;
    uint64_t total = 0;
    std::vector<uint64_t> sizes(addresses.size(), 0);
    for (size_t i = 1; i < addresses.size(); ++i) {
        std::error_code error;
        uintmax_t size =
            std::filesystem::file_size(imageset_imagePath(appState.workDir, addresses[i]), error);
        sizes[i] = error ? 0 : uint64_t(size);
        total += sizes[i];
    }
    jobProgress_begin(total);
    jobProgress_step(JobStepVerify, int(count));
    for (size_t i = 1; i < addresses.size(); ++i) {
        std::string name = groupName(addresses[i]);
        char position[32];
        std::snprintf(position, sizeof position, " %zu/%zu", i, count);
        std::string step = std::string(slot(SlotVerifying)) + " " + name + position;
        ui_appendLog(step.c_str());
        ui_setStatus(1, step.c_str());
        jobProgress_item(sizes[i], addresses[i], int(i));
        if (verifyImage(addresses[i], name, blockSize) != 0)
            return -1;
        jobProgress_itemDone();
        ui_appendLog((std::string(slot(SlotVerified)) + " " + name).c_str());
    }
    return 0;
}
