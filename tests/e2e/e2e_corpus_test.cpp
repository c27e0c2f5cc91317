// Good flash files made by other tools (tests/corpus/make.sh): each passes verify and is
// written by update without --force, into the simulated phone.
#include <algorithm>
#include <filesystem>

#include "tests/e2e/e2e_support.h"

namespace {

// The images of the corpus, as tests/corpus/make.sh makes them.
std::vector<uint8_t> corpusImage(size_t length, int seed) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 31 + seed * 7 + (i >> 8));
    return bytes;
}

class E2eCorpus : public E2eTest {};

} // namespace

TEST_F(E2eCorpus, GoodFilesFromOtherToolsPassVerifyAndAreWritten) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VANTREL_CORPUS_DIR "/good"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 12u);
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        RunResult verified = run({"verify", file.string()});
        EXPECT_EQ(verified.exitCode, 0) << verified.out;
        EXPECT_NE(verified.out.find("fit to write"), std::string::npos) << verified.out;

        seedPhone(0x13F40000, std::vector<uint8_t>(3000, 0));
        seedPhone(0x11DBF800, std::vector<uint8_t>(2048, 0));
        std::filesystem::remove(logPath);
        RunResult updated = run({"--wait", "5", "update", file.string()});
        EXPECT_EQ(updated.exitCode, 0) << updated.out << updated.err;
        EXPECT_EQ(phoneMemory(0x13F40000, 3000), corpusImage(3000, 8));
        EXPECT_EQ(phoneMemory(0x11DBF800, 2048), corpusImage(2048, 18));
    }
}
