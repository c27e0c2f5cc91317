/*
 * Connects the SHX parser to the image set. The sink callbacks open one image file per block,
 * write the decoded bytes into it and close it, and record each block's address in order.
 * shx_split opens the input before clearing the list, so an unopenable file changes nothing. It
 * writes the list only after the whole parse succeeds. split_isShxName chooses the SHX path by the
 * name's last three letters.
 */
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/file.h"
#include "superfile/imageset.h"
#include "superfile/shx_parse.h"
#include "superfile/split.h"

namespace {

struct SplitTarget {
    const std::string* workDir;
    File image;
    std::vector<uint32_t> addresses;
};

int startImage(void* context, uint32_t address) {
    auto* target = static_cast<SplitTarget*>(context);
    target->image = file_open(imageset_imagePath(*target->workDir, address), "wb");
    if (!target->image)
        return -1;
    // The parser hands over whole 10240-byte pieces: no second buffer in between.
    std::setvbuf(target->image.get(), nullptr, _IONBF, 0);
    // The address is recorded only once its file is open, so the list holds exactly the images
    // that were created.
    target->addresses.push_back(address);
    return 0;
}

int writeImage(void* context, const uint8_t* bytes, size_t length) {
    auto* target = static_cast<SplitTarget*>(context);
    return std::fwrite(bytes, 1, length, target->image.get()) == length ? 0 : -1;
}

int endImage(void* context) {
    auto* target = static_cast<SplitTarget*>(context);
    return file_close(&target->image);
}
} // namespace

int shx_split(const std::string& path, const std::string& workDir, SplitFailure* failure) {
    SplitFailure why = SplitOk;
    if (failure)
        *failure = SplitOk;
    File file = file_open(path, "rb");
    if (!file) {
        if (failure)
            *failure = SplitCannotOpen;
        return -1;
    }
    // The list stays empty until the whole file has been read without fault.
    if (imageset_clearList(workDir) != 0) {
        if (failure)
            *failure = SplitWriteFailed;
        return -1;
    }
    SplitTarget target;
    target.workDir = &workDir;
    ShxSink sink{&target, startImage, writeImage, endImage};
    if (shx_parseStream(file.get(), sink, &why) != 0 ||
        imageset_writeList(workDir, target.addresses) != 0) {
        if (failure)
            *failure = why != SplitOk ? why : SplitWriteFailed;
        return -1;
    }
    return 0;
}

bool split_isShxName(const std::string& path) {
    if (path.size() < 3)
        return false;
    // Example: "Flash.SHX" gives "shx" and true. "a.shx.bak" gives "bak" and false.
    std::string tail = path.substr(path.size() - 3);
    for (char& c : tail)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return tail == "shx";
}
