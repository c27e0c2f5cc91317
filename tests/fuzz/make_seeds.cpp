// make_fuzz_seeds DIR: writes the fuzz targets' seed corpus from the fixture generator's
// bytes: small superfiles and SHX files (a short loader and the groups at a tiny scale, clean
// and damaged), language files and answer frames. The corpus in the repository is its output.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "superfile/convert.h"
#include "superfile/shx_write.h"
#include "tests/support/fixture.h"
#include "tests/support/test_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Image {
    uint32_t address;
    Bytes bytes;
};

int writeBytes(const std::string& path, const Bytes& bytes) {
    return testbytes_write(path, bytes);
}

// The images as an SHX file and as a superfile (made from it), both in memory.
int makeFiles(const std::vector<Image>& images, const std::string& scratch, Bytes* shx,
              Bytes* sbf) {
    std::string shxPath = scratch + ".shx", sbfPath = scratch + ".sbf";
    FILE* out = std::fopen(shxPath.c_str(), "wb");
    if (out == nullptr || shx_writeLeadingText(out) != 0)
        return -1;
    for (const Image& image : images)
        if (shx_writeBlock(out, image.address, image.bytes.data(), image.bytes.size()) != 0)
            return -1;
    std::fclose(out);
    FILE* in = std::fopen(shxPath.c_str(), "rb");
    out = std::fopen(sbfPath.c_str(), "wb");
    if (in == nullptr || out == nullptr || convert_shxToSuperfile(in, out, 1155027249) != 0)
        return -1;
    std::fclose(in);
    std::fclose(out);
    *shx = testbytes_read(shxPath);
    *sbf = testbytes_read(sbfPath);
    std::remove(shxPath.c_str());
    std::remove(sbfPath.c_str());
    return 0;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    for (const char* target : {"superfile", "shx", "check", "lang", "answer"})
        std::filesystem::create_directories(dir + "/" + target);

    Bytes loader = fixture_loaderBytes();
    loader.resize(512); // the group table and a little more; keeps the inputs small
    Image loaderImage{0x08000000, loader};
    std::vector<Image> all = {loaderImage};
    for (int row = 0; row < OfferedRowCount; ++row) {
        int group = OfferedGroups[row];
        all.push_back({CodeGroupCatalogue[group].start,
                       fixture_imageBytes(group, fixture_imageSize(group, 65536))});
    }
    struct Set {
        const char* name;
        std::vector<Image> images;
    } sets[] = {
        {"all-groups", all},
        {"cg8", {loaderImage, all[5]}},
        {"loader-only", {loaderImage}},
        {"cg1-cg18", {loaderImage, all[1], all[8]}},
    };
    std::string scratch = dir + "/scratch";
    for (const Set& set : sets) {
        Bytes shx, sbf;
        if (makeFiles(set.images, scratch, &shx, &sbf) != 0) {
            std::fprintf(stderr, "make_fuzz_seeds: cannot write into %s\n", dir.c_str());
            return 1;
        }
        writeBytes(dir + "/superfile/" + set.name, sbf);
        // The SHX target takes its piece size from the first byte.
        Bytes pieced(shx.size() + 1, 0x3F);
        std::copy(shx.begin(), shx.end(), pieced.begin() + 1);
        writeBytes(dir + "/shx/" + set.name, pieced);
        // The differential target takes the kind from the first byte: even superfile, odd SHX.
        Bytes kind(1, 0x00);
        kind.insert(kind.end(), sbf.begin(), sbf.end());
        writeBytes(dir + "/check/" + set.name + ".sbf", kind);
        kind.assign(1, 0x01);
        kind.insert(kind.end(), shx.begin(), shx.end());
        writeBytes(dir + "/check/" + set.name + ".shx", kind);
        if (std::string(set.name) == "cg8") {
            sbf[sbf.size() - 20] ^= 0x01; // a data byte: the descriptor's check value differs
            writeBytes(dir + "/superfile/cg8-damaged", sbf);
            sbf[8172 + 6] = 0x13; // the loader's record header
            writeBytes(dir + "/superfile/cg8-header-damaged", sbf);
            pieced[40] = pieced[40] == 'A' ? 'B' : 'A';
            writeBytes(dir + "/shx/cg8-damaged", pieced);
        }
    }
    writeBytes(dir + "/shx/kinds",
               text(std::string(1, char(7)) + "P2K Superfile\r\nS00600004844521B\r\n"
                                              "S1051000AABB85\r\nS2061000001122B6\r\n"
                                              "S30500000000FA\r\nS804000000FB\r\nS9030000FC\r\n"
                                              "S70500000000FA\r\ntext\r\n"));

    writeBytes(dir + "/lang/short.lng",
               text("; comment\r\nA=\"one\"\r\n\r\nB=\"two \"quoted\"\"\r\nC=\r\nD=\"\"\r\nE\r\n"));
    writeBytes(dir + "/lang/long-line.lng",
               text("A=\"" + std::string(1200, 'x') + "\"\r\nB=\"b\"\n"));
    writeBytes(dir + "/lang/cp1252.lng", text("A=\"\xe8 \xe0 \xf2\"\r\nB=\"\r\r\n"));

    // Answer frames behind the two capacity bytes: STX name RS data ETX.
    writeBytes(dir + "/answer/version",
               text(std::string("\x20\x40") + "\x02RQSW\x1eR373_G_0E.30.49R:FLEX_P2K\x03"));
    writeBytes(dir + "/answer/no-colon", text(std::string("\x01\x08") + "\x02RQSW\x1eplain\x03"));
    writeBytes(dir + "/answer/no-rs", text(std::string("\x10\x10") + "\x02"
                                                                     "ACK\x03"));
    Bytes read = text(std::string("\x90\x10") + "\x02READ\x1e");
    read.push_back(0x04);
    read.push_back(0x00);
    for (int i = 0; i < 1024; ++i)
        read.push_back(uint8_t(i * 7));
    read.push_back(0x03);
    writeBytes(dir + "/answer/read", read);
    return 0;
}
