// Differential: for any input the check passes, the splitter writes exactly the images that
// the check's own reading describes (addresses, lengths and bytes, in order). The input's
// first byte picks the kind: even a superfile, odd an SHX file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "superfile/check.h"
#include "superfile/checksum.h"
#include "superfile/imageset.h"
#include "superfile/split.h"

namespace {

struct Image {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

int imageStart(void* context, uint32_t address) {
    static_cast<std::vector<Image>*>(context)->push_back({address, {}});
    return 0;
}
int imageData(void* context, const uint8_t* bytes, size_t length) {
    std::vector<Image>* images = static_cast<std::vector<Image>*>(context);
    if (images->empty() || length == 0)
        __builtin_trap();
    images->back().bytes.insert(images->back().bytes.end(), bytes, bytes + length);
    return 0;
}
int imageEnd(void*) {
    return 0;
}

const std::string& scratch() {
    static std::string dir = [] {
        char name[] = "/tmp/vantrel-fuzz-check-XXXXXX";
        if (mkdtemp(name) == nullptr)
            std::abort();
        return std::string(name);
    }();
    return dir;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        __builtin_trap();
    uint8_t piece[4096];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, file)) > 0)
        bytes.insert(bytes.end(), piece, piece + n);
    std::fclose(file);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    bool shx = data[0] & 1;
    ++data;
    --size;

    std::vector<Image> read;
    CheckSink sink{&read, imageStart, imageData, imageEnd};
    CheckReport report;
    int checked = shx ? check_shx(reinterpret_cast<const char*>(data), size, &report, &sink)
                      : check_superfile(data, size, &report, &sink);
    // The sink hears what the report describes, whatever the verdict.
    if (checked == 0) {
        if (read.size() != report.images.size())
            __builtin_trap();
        for (size_t i = 0; i < read.size(); ++i)
            if (read[i].address != report.images[i].address ||
                read[i].bytes.size() != report.images[i].length ||
                sbf_checksum(read[i].bytes.data(), read[i].bytes.size()) !=
                    report.images[i].checksum)
                __builtin_trap();
    }
    if (checked != 0)
        return 0;

    const std::string& dir = scratch();
    std::string path = dir + (shx ? "/input.shx" : "/input.sbf");
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        std::abort();
    if ((shx ? shx_split(path, dir) : sbf_split(path, dir)) != 0)
        __builtin_trap(); // a file the check passes must split
    std::vector<uint32_t> addresses;
    if (imageset_readList(dir, &addresses) != 0 || addresses.size() != read.size())
        __builtin_trap();
    // With one address twice the image file holds the later bytes, which the check
    // passes only when both are the same.
    for (size_t i = 0; i < read.size(); ++i) {
        if (addresses[i] != read[i].address ||
            readFile(imageset_imagePath(dir, addresses[i])) != read[i].bytes)
            __builtin_trap();
    }
    for (uint32_t address : addresses)
        std::remove(imageset_imagePath(dir, address).c_str());
    return 0;
}
