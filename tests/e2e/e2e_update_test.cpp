#include <filesystem>

#include "superfile/catalogue.h"
#include "tests/e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

class E2eUpdate : public E2eTest {
  protected:
    // The eight offered groups at a 64th of their catalogue size (at least 1 byte), so
    // every image ends inside a block.
    void makeImages() {
        for (int row = 0; row < OfferedRowCount; ++row) {
            CodeGroup g{};
            catalogue_lookup(OfferedGroups[row], &g);
            size_t size = g.size / 64 > 0 ? g.size / 64 : 1;
            groups.push_back({g.start, pattern(size, 10 + row)});
        }
    }
    // A superfile of the images made by the program's own builder in a folder of its own;
    // loaderImage becomes the edited loader copy that the superfile carries.
    std::string makeSuperfile() {
        makeImages();
        std::string buildDir = root + "/build";
        fs::create_directories(buildDir);
        for (const Image& image : groups) {
            char name[16];
            std::snprintf(name, sizeof name, "%08X.smg", image.address);
            writeFile(buildDir + "/" + name, image.bytes);
        }
        std::string sbf = root + "/flash.sbf";
        std::string keep = workDir;
        workDir = buildDir;
        RunResult built = run({"build", sbf});
        workDir = keep;
        EXPECT_EQ(built.exitCode, 0) << built.err;
        loaderImage = readFile(buildDir + "/08000000.smg");
        EXPECT_EQ(loaderImage.size(), loader.size());
        return sbf;
    }
    // The same content as S-records made by objcopy, behind the leading text.
    std::string makeShx() {
        makeImages();
        loaderImage = loader;
        std::string text = "P2K Superfile";
        std::vector<Image> all = {{0x08000000, loader}};
        all.insert(all.end(), groups.begin(), groups.end());
        for (size_t i = 0; i < all.size(); ++i) {
            std::string bin = root + "/image" + std::to_string(i) + ".bin";
            writeFile(bin, all[i].bytes);
            std::string records = e2e_srecords(bin, all[i].address);
            EXPECT_FALSE(records.empty());
            text += "\r\n" + records;
        }
        std::string shx = root + "/flash.shx";
        writeFile(shx, std::vector<uint8_t>(text.begin(), text.end()));
        return shx;
    }
    void expectPhoneHoldsTheImages() {
        EXPECT_EQ(phoneMemory(0x08000000, loaderImage.size()), loaderImage);
        for (const Image& image : groups)
            EXPECT_EQ(phoneMemory(image.address, image.bytes.size()), image.bytes)
                << std::hex << image.address;
    }
    bool setRemains() {
        return fs::exists(workDir + "/CodeGroups.dat") || fs::exists(workDir + "/10040000.smg");
    }
    int blocks(size_t size, size_t block) {
        return static_cast<int>((size + block - 1) / block);
    }
    std::vector<Image> groups;
    std::vector<uint8_t> loaderImage;
};

TEST_F(E2eUpdate, FromSuperfileAndFromShxLeavesExactlyTheImagesAndRemovesTheSet) {
    for (bool shx : {false, true}) {
        SCOPED_TRACE(shx ? "shx" : "sbf");
        groups.clear();
        fs::remove(statePath);
        std::string file = shx ? makeShx() : makeSuperfile();
        RunResult result = run({"update", file});
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        expectPhoneHoldsTheImages();
        EXPECT_FALSE(fs::exists(workDir + "/CodeGroups.dat"));
        for (const Image& image : groups) {
            char name[16];
            std::snprintf(name, sizeof name, "%08X.smg", image.address);
            EXPECT_FALSE(fs::exists(workDir + "/" + name)) << name;
        }
        EXPECT_EQ(sentCount("RESTART"), 1);
        EXPECT_NE(result.out.find(text(SlotPhoneRestarted)), std::string::npos) << result.out;
        if (shx) {
            EXPECT_NE(result.out.find(text(SlotShxSplit)), std::string::npos) << result.out;
        }
        fs::remove(logPath);
    }
}

TEST_F(E2eUpdate, BlockSizeSetsTheNumberOfBlocks) {
    std::string sbf = makeSuperfile();
    for (int block : {8192, 4096, 1280}) {
        SCOPED_TRACE(block);
        fs::remove(logPath);
        RunResult result = run({"--block-size", std::to_string(block), "update", sbf});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        int expected = blocks(loaderImage.size(), block) + 1; // the loader, the map
        for (const Image& image : groups)
            expected += blocks(image.bytes.size(), block);
        EXPECT_EQ(sentCount("BIN"), expected);
        // Every block but an image's last carries exactly block bytes: its BIN frame is
        // the block, two length bytes, the check byte and the five framing bytes long.
        int full = 0;
        std::vector<WireFrame> frames = wire();
        for (const WireFrame& f : frames)
            full +=
                f.direction == ">>" && f.name == "BIN" &&
                f.argument.find("(" + std::to_string(block + 3) + " bytes)") != std::string::npos;
        int expectedFull = static_cast<int>(loaderImage.size() / block);
        for (const Image& image : groups)
            expectedFull += static_cast<int>(image.bytes.size() / block);
        EXPECT_EQ(full, expectedFull);
        expectPhoneHoldsTheImages();
    }
}

TEST_F(E2eUpdate, UnplugDuringTheWritesStopsWithoutRestartAndKeepsTheSet) {
    std::string sbf = makeSuperfile();
    RunResult result = run({"update", sbf}, "unplug-after 6 BIN");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(sentCount("RESTART"), 0);
    EXPECT_TRUE(setRemains());
    EXPECT_EQ(result.out.find(text(SlotGroupsWritten)), std::string::npos);
}

TEST_F(E2eUpdate, RefusedFileIsReportedBeforeAnyWaitForThePhone) {
    std::string damaged = root + "/damaged.sbf";
    writeFile(damaged, pattern(5000, 1));
    auto started = std::chrono::steady_clock::now();
    RunResult result = run({"--wait", "30", "update", damaged}, "attached no");
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    EXPECT_EQ(result.exitCode, 4);
    // Refused by the check, before the splitter and before any wait.
    EXPECT_NE(result.err.find(text(SlotFileCheckFailed)), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(text(SlotUpdateNoPhone)), std::string::npos) << result.err;
    EXPECT_LT(seconds, 20);
}

TEST_F(E2eUpdate, NoPhoneOrAnUnclaimablePhoneFailsWithOneMessage) {
    std::string sbf = makeSuperfile();
    struct Case {
        std::string sim;
        std::vector<std::string> command;
        int slot;
    } cases[] = {
        {"attached no", {"update", sbf}, 39},
        {"attached no", {"backup", root + "/out.sbf"}, 35},
        // The command line's own words for the window's text.
        {"fail-claim always", {"update", sbf}, SlotCliPhoneNotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sim + " " + c.command[0]);
        std::vector<std::string> args = {"--wait", "2"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        RunResult result = run(args, c.sim);
        EXPECT_EQ(result.exitCode, 3);
        size_t first = result.err.find(text(c.slot));
        ASSERT_NE(first, std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(text(c.slot), first + 1), std::string::npos) << result.err;
        EXPECT_EQ(sentCount("BIN") + sentCount("READ"), 0);
    }
}

} // namespace
