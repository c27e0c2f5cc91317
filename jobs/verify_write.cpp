#include "jobs/verify_write.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "jobs/job_messages.h"
#include "jobs/job_progress.h"
#include "link/commands.h"
#include "link/transfer.h"
#include "platform/file_view.h"
#include "superfile/catalogue.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"

namespace {

const char* slot(TextSlot n) {
    return appState.texts.slots[n];
}

std::string at(const std::string& group, uint32_t address) {
    char text[24];
    std::snprintf(text, sizeof text, " 0x%08X", unsigned(address));
    return group + text;
}

bool inLoaderRange(uint32_t address) {
    return address >= LoaderAddress && address <= LoaderLastAddress;
}

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The largest code group that holds address, from the catalogue and the code-group map
// (which names groups the catalogue lacks): false when no known memory holds it.
bool groupAround(uint32_t address, uint64_t* first, uint64_t* end) {
    uint64_t size = 0;
    auto consider = [&](uint64_t groupFirst, uint64_t groupEnd) {
        if (address >= groupFirst && address < groupEnd && groupEnd - groupFirst > size) {
            size = groupEnd - groupFirst;
            *first = groupFirst;
            *end = groupEnd;
        }
    };
    for (int n = 1; n < CodeGroupCount; ++n) {
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size != 0)
            consider(group.start, uint64_t(group.start) + group.size);
    }
    constexpr size_t MapEntriesAt = 2 + 20; // past the length bytes and the lead-in
    for (int k = 0; k < 21; ++k) {
        const uint8_t* entry = CodeGroupMapBlock + MapEntriesAt + 8 * k;
        uint32_t entryFirst = bigEndian(entry), entryLast = bigEndian(entry + 4);
        if (!(entryFirst == 0xFFFFFFFF && entryLast == 0xFFFFFFFF) && entryFirst <= entryLast)
            consider(entryFirst, uint64_t(entryLast) + 1);
    }
    return size != 0;
}

// Reads one image back; 0 when it is (or has been made) equal, -1 after the message. Each
// READ ends inside the group it reads from, so the last KiB of an image that ends near its
// group's end is read from the group's last KiB; only the image's own bytes are compared.
int verifyImage(uint32_t address, const std::string& name, int blockSize) {
    std::string path = imageset_imagePath(appState.workDir, address);
    FileView view;
    if (fileview_open(path, &view, false) != 0) {
        msg_errorWithPath(SlotImageOpen, path, "\n");
        return -1;
    }
    size_t repairBlock = blockSize >= 1 && blockSize <= MaxBlockData ? size_t(blockSize) : ReadStep;
    ui_setProgress(0);
    int shown = 0;
    uint8_t read[ReadStep];
    for (size_t offset = 0; offset < view.size;) {
        uint64_t step = uint64_t(address) + offset;
        uint64_t first = 0, end = 0;
        // Beyond known memory nothing is read: the phone has nothing there to compare.
        if (step > 0xFFFFFFFFu || !groupAround(uint32_t(step), &first, &end))
            break;
        uint64_t readAt = step;
        if (readAt + ReadStep > end)
            readAt = end >= first + ReadStep ? end - ReadStep : first;
        size_t length = view.size - offset;
        if (length > ReadStep - (step - readAt))
            length = size_t(ReadStep - (step - readAt));
        if (length > end - step)
            length = size_t(end - step);
        const uint8_t* expected = view.data + offset;
        const uint8_t* got = read + (step - readAt);
        if (flash_readStep(uint32_t(readAt), read) < 0)
            return -1;
        if (std::memcmp(got, expected, length) != 0) {
            for (size_t done = 0; done < length;) {
                size_t n = length - done < repairBlock ? length - done : repairBlock;
                if (flash_writeBlock(uint32_t(step + done), expected + done, n) < 0)
                    return -1;
                done += n;
            }
            if (flash_readStep(uint32_t(readAt), read) < 0)
                return -1;
            if (std::memcmp(got, expected, length) != 0) {
                std::string text =
                    std::string(slot(SlotVerifyFailed)) + " " + at(name, uint32_t(step));
                msg_errorText(text.c_str());
                return -1;
            }
            ui_appendLog(
                (std::string(slot(SlotVerifyRepaired)) + " " + at(name, uint32_t(step))).c_str());
        }
        offset += length;
        int percent = int(uint64_t(offset) * 100 / view.size);
        if (percent - shown >= 2) {
            shown = percent;
            ui_setProgress(percent);
        }
    }
    return 0;
}

} // namespace

int verify_writtenImages(const std::vector<uint32_t>& addresses, int blockSize) {
    // What lies in the loader's range went into RAM, not flash: nothing to read back.
    std::vector<uint32_t> flash;
    std::vector<uint64_t> sizes;
    uint64_t total = 0;
    for (size_t i = 1; i < addresses.size(); ++i) {
        if (inLoaderRange(addresses[i]))
            continue;
        std::error_code error;
        uintmax_t size =
            std::filesystem::file_size(imageset_imagePath(appState.workDir, addresses[i]), error);
        flash.push_back(addresses[i]);
        sizes.push_back(error ? 0 : uint64_t(size));
        total += sizes.back();
    }
    jobProgress_begin(total);
    jobProgress_step(JobStepVerify, int(flash.size()));
    for (size_t i = 0; i < flash.size(); ++i) {
        std::string name = job_groupLabel(flash[i]);
        char position[32];
        std::snprintf(position, sizeof position, " %zu/%zu", i + 1, flash.size());
        std::string step = std::string(slot(SlotVerifying)) + " " + name + position;
        ui_appendLog(step.c_str());
        ui_setStatus(1, step.c_str());
        jobProgress_item(sizes[i], flash[i], int(i) + 1);
        if (verifyImage(flash[i], name, blockSize) != 0)
            return -1;
        jobProgress_itemDone();
        ui_appendLog((std::string(slot(SlotVerified)) + " " + name).c_str());
    }
    return 0;
}
