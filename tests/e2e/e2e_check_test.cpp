// A flash file that fails its check is refused before the phone hears a word; --force
// writes it all the same.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>

#include "superfile/catalogue.h"
#include "tests/e2e/e2e_support.h"

namespace {

// Fixture on E2eTest whose helpers build a real superfile with the program's own build command,
// convert it with the program's own convert command, and count outgoing frames. Each helper call
// overwrites the same files under root.
class E2eCheck : public E2eTest {
  protected:
    // A superfile of CG8 and CG18 (small) made by the program's own builder.
    std::vector<uint8_t> builtSuperfile() {
        // The two images are named by their flash addresses and filled from pattern with seeds 8
        // and 18, so a test can later compare phone memory against pattern(5000, 8).
        std::string buildDir = root + "/build";
        std::filesystem::create_directories(buildDir);
        writeFile(buildDir + "/13F40000.smg", pattern(5000, 8));
        writeFile(buildDir + "/11DBF800.smg", pattern(2048, 18));
        std::string sbf = root + "/built.sbf";
        std::string keep = workDir;
        // run works in workDir, so workDir points at the image folder for the build only and is
        // restored right after; the runs that follow use the fixture's folder again.
        workDir = buildDir;
        RunResult built = run({"build", sbf, "--groups", "8,18"});
        workDir = keep;
        // EXPECT rather than ASSERT, because a fatal gtest assertion can only return from a void
        // function and this one returns the bytes.
        EXPECT_EQ(built.exitCode, 0) << built.err;
        return readFile(sbf);
    }
    // The S-record text comes from the program's own convert command, so the damaged .shx cases
    // start from what users would get. in.sbf and in.shx are overwritten on every call.
    std::string shxOf(const std::vector<uint8_t>& superfile) {
        writeFile(root + "/in.sbf", superfile);
        RunResult converted = run({"convert", root + "/in.sbf", root + "/in.shx"});
        EXPECT_EQ(converted.exitCode, 0) << converted.err;
        std::vector<uint8_t> bytes = readFile(root + "/in.shx");
        return std::string(bytes.begin(), bytes.end());
    }
    // Counts only frames whose direction is ">>", the ones the program sent to the phone. Tests
    // remove logPath before the run they count.
    size_t framesSent() {
        size_t n = 0;
        for (const WireFrame& frame : wire())
            n += frame.direction == ">>" ? 1 : 0;
        return n;
    }
};

std::vector<uint8_t> bytesOf(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Offset of the n-th record header (0 the loader's) of a superfile from the builder.
size_t recordHeader(const std::vector<uint8_t>& sbf, int n) {
    // Walks forward from record 0's header at a fixed offset. Each step reads the record's data
    // length as a big-endian 32-bit value from header bytes 9 to 12, then skips the 17-byte
    // header, the data and 12 more bytes. For example, a length of 2048 moves at by 17 + 2048 + 12
    // = 2077. n must not pass the last record the file holds.
    size_t at = 8172;
    for (int i = 0; i < n; ++i) {
        uint32_t length = uint32_t(sbf[at + 9]) << 24 | uint32_t(sbf[at + 10]) << 16 |
                          uint32_t(sbf[at + 11]) << 8 | sbf[at + 12];
        at += 17 + length + 12;
    }
    return at;
}

} // namespace

TEST_F(E2eCheck, DamagedFilesAreRefusedWithNothingSentAndForcedOnRequest) {
    std::vector<uint8_t> clean = builtSuperfile();
    std::string cleanShx = shxOf(clean);
    // Each case builds its damaged bytes only when the loop calls make. It also names the
    // extension the file is written under and a text that verify and update must both report.
    struct Case {
        const char* name;
        std::function<std::vector<uint8_t>()> make;
        const char* extension;
        const char* finding;
    };
    const Case cases[] = {
        {"one data byte changed",
         [&] {
             // The lambdas capture clean and cleanShx by reference and copy them, so every case
             // starts from untouched bytes.
             std::vector<uint8_t> b = clean;
             // Skips record 1's 17-byte header and flips bit 0x10 of its 101st data byte. The
             // length stays intact, so only the image's check value can notice.
             b[recordHeader(b, 1) + 17 + 100] ^= 0x10;
             return b;
         },
         ".sbf", "differs from its descriptor"},
        {"one byte of a record header changed",
         [&] {
             std::vector<uint8_t> b = clean;
             // Overwrites byte 7 of record 1's header. Verify must then report that it found no
             // record ahead of this header.
             b[recordHeader(b, 1) + 7] = 0x55;
             return b;
         },
         ".sbf", "no record before the record header"},
        {"cut inside the last record header",
         [&] {
             std::vector<uint8_t> b = clean;
             // Keeps only 10 bytes of record 2's header, which is not even its whole length field.
             // Only the loader and record 1 remain complete, and the expected text counts these as
             // 2 of 3.
             b.resize(recordHeader(b, 2) + 10);
             return b;
         },
         ".sbf", "the header says 3 records, the file holds 2"},
        {"the same address twice",
         [&] {
             std::vector<uint8_t> b = clean;
             // Everything from the last record's header to the end is copied and appended with one
             // data byte changed. The same address then holds two different images, and the
             // finding names that address, 0x11DBF800.
             size_t last = recordHeader(b, 2);
             std::vector<uint8_t> copy(b.begin() + last, b.end());
             copy[17 + 10] ^= 0x01; // other bytes: the second would replace the first
             b.insert(b.end(), copy.begin(), copy.end());
             // As in the other tests here, byte 944 is set to the number of records the file now
             // holds: 3 plus the copy makes 4.
             b[944] = 4;
             return b;
         },
         ".sbf", "a second image at 0x11DBF800 with other bytes"},
        {"one hex digit of an S3 record changed",
         [&] {
             std::string s = cleanShx;
             // Searching from offset 100 skips the file's opening and lands on a later S3 line.
             // The + 2 steps past "\r\n" to its 'S'.
             size_t line = s.find("\r\nS3", 100) + 2;
             // In an S3 line, "S3", two count digits and eight address digits fill characters 0 to
             // 11, so character 14 is a data digit. Toggling it between '0' and '1' always changes
             // it and breaks that line's checksum.
             s[line + 14] = s[line + 14] == '0' ? '1' : '0';
             return bytesOf(s);
         },
         ".shx", "checksum"},
        {"a gap inside one block",
         [&] {
             std::string s = cleanShx;
             size_t line = s.find("\r\nS3", 100) + 2;
             // Erases one whole S3 line through its '\n', so data goes missing from the middle of
             // a block. The expected text says that line carried 32 bytes.
             s.erase(line, s.find('\n', line) + 1 - line);
             return bytesOf(s);
         },
         ".shx", "a gap of 32 bytes"},
    };
    // Makes sure the conversion produced enough lines for the searches from offset 100 to reach an
    // S3 line. Otherwise find would return npos and the + 2 would damage the wrong place.
    ASSERT_EQ(std::count(cleanShx.begin(), cleanShx.end(), '\n') > 10, true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate file per case, damaged0, damaged1 and so on, keeps one case's file from
        // standing in for another's.
        std::string file = root + "/damaged" + std::to_string(n++) + c.extension;
        writeFile(file, c.make());

        RunResult verified = run({"verify", file});
        // Status 4 marks a refused file, both for verify here and for update below; verify prints
        // its finding on stdout.
        EXPECT_EQ(verified.exitCode, 4);
        EXPECT_NE(verified.out.find(c.finding), std::string::npos) << verified.out;

        // The log is removed before each phone run, so framesSent and sentCount see that run
        // alone.
        std::filesystem::remove(logPath);
        RunResult refused = run({"--wait", "5", "update", file});
        EXPECT_EQ(refused.exitCode, 4);
        EXPECT_NE(refused.err.find(text(SlotFileCheckFailed)), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(c.finding), std::string::npos) << refused.err;
        // Not one frame to the phone and no CodeGroups.dat in the work folder: the refusal comes
        // before anything is written there or sent.
        EXPECT_EQ(framesSent(), 0u);
        EXPECT_FALSE(std::filesystem::exists(workDir + "/CodeGroups.dat"));

        std::filesystem::remove(logPath);
        // With --force the same damaged file is written anyway. The run reports the override and
        // BIN frames go out.
        RunResult forced = run({"--wait", "5", "update", "--force", file});
        EXPECT_NE(forced.out.find(text(SlotFileCheckForced)), std::string::npos) << forced.out;
        EXPECT_GT(sentCount("BIN"), 0);
    }
}

TEST_F(E2eCheck, CleanFilesPassVerifyAndInfoNamesAFileThatIsNoFlashFile) {
    std::vector<uint8_t> clean = builtSuperfile();
    writeFile(root + "/clean.sbf", clean);
    writeFile(root + "/clean.shx", bytesOf(shxOf(clean)));
    // Both forms of one clean build must pass with no error and no warning.
    for (const char* name : {"/clean.sbf", "/clean.shx"}) {
        RunResult result = run({"verify", root + name});
        EXPECT_EQ(result.exitCode, 0) << result.out;
        EXPECT_NE(result.out.find("0 errors, 0 warnings"), std::string::npos) << result.out;
    }
    writeFile(root + "/README.md", bytesOf("# Vantrel\n\nFlashes phones.\n"));
    // A text file that is no flash file: info exits 4, names the format it expected on stderr and
    // prints no record listing.
    RunResult info = run({"info", root + "/README.md"});
    EXPECT_EQ(info.exitCode, 4);
    EXPECT_NE(info.err.find("P2K Superfile"), std::string::npos) << info.err;
    EXPECT_EQ(info.out.find("records"), std::string::npos) << info.out;
    RunResult verify = run({"verify", root + "/README.md"});
    EXPECT_EQ(verify.exitCode, 4);
    EXPECT_NE(verify.out.find("not a flash file"), std::string::npos) << verify.out;
    // Usage errors, such as no file or two files, use status 2 rather than the file status 4.
    EXPECT_EQ(run({"verify"}).exitCode, 2);
    EXPECT_EQ(run({"verify", "a.sbf", "b.sbf"}).exitCode, 2);
}

TEST_F(E2eCheck, UpdateReadsBackWhatItWroteUnlessTold) {
    std::vector<uint8_t> clean = builtSuperfile();
    std::string sbf = root + "/flash.sbf";
    writeFile(sbf, clean);

    // The loader takes 13 BINs of 8192 bytes; the first of CG8 lands wrong, silently.
    std::filesystem::remove(logPath);
    // The second argument sets up the simulated phone. Here it corrupts the 14th BIN, the first
    // one after the loader's 13, so CG8's first block lands wrong.
    RunResult repaired = run({"update", sbf}, "corrupt-bin 14");
    EXPECT_EQ(repaired.exitCode, 0) << repaired.err;
    // Read-back notices the bad block, rewrites it and reports the repair, while CG18 is checked
    // by its Rsa signature. Afterwards the phone memory holds CG8's exact pattern.
    EXPECT_NE(repaired.out.find(text(SlotVerifyRepaired)), std::string::npos) << repaired.out;
    EXPECT_NE(repaired.out.find(std::string(text(SlotVerified)) + " CG18 (Rsa signature)"),
              std::string::npos)
        << repaired.out;
    EXPECT_EQ(phoneMemory(0x13F40000, 5000), pattern(5000, 8));
    EXPECT_GT(sentCount("READ"), 0);

    std::filesystem::remove(logPath);
    // --no-verify skips read-back entirely: no READ frame is sent and no verified line is printed.
    RunResult unchecked = run({"update", "--no-verify", sbf});
    EXPECT_EQ(unchecked.exitCode, 0) << unchecked.err;
    EXPECT_EQ(sentCount("READ"), 0);
    EXPECT_EQ(unchecked.out.find(text(SlotVerified)), std::string::npos) << unchecked.out;

    std::filesystem::remove(logPath);
    // A byte stuck at 0x13F40010, 0x10 = 16 bytes into CG8 at 0x13F40000, cannot be repaired. The
    // run exits 1 naming the group, sends no RESTART and leaves CodeGroups.dat in the work folder.
    RunResult failed = run({"update", sbf}, "stuck-byte 13F40010");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find(std::string(text(SlotVerifyFailed)) + " CG8 0x13F40000"),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(sentCount("RESTART"), 0);
    EXPECT_TRUE(std::filesystem::exists(workDir + "/CodeGroups.dat"));
}

TEST_F(E2eCheck, NothingToWriteIsRefusedByBuildAndByTheCheck) {
    // Images of 0 bytes for both groups: build refuses; a superfile with them anyway (from
    // another writer) is refused by verify and update before the phone hears a word.
    std::string buildDir = root + "/empty";
    std::filesystem::create_directories(buildDir);
    // Both images are empty files, so build has nothing to put in the superfile.
    writeFile(buildDir + "/13F40000.smg", {});
    writeFile(buildDir + "/11DBF800.smg", {});
    std::string keep = workDir;
    workDir = buildDir;
    RunResult built = run({"build", root + "/empty.sbf", "--groups", "8,18"});
    workDir = keep;
    // build refuses with status 4 and its text, and creates no output file.
    EXPECT_EQ(built.exitCode, 4) << built.err;
    EXPECT_NE(built.err.find(text(SlotBuildNothing)), std::string::npos) << built.err;
    EXPECT_FALSE(std::filesystem::exists(root + "/empty.sbf"));

    std::vector<uint8_t> clean = builtSuperfile();
    // Cuts the clean build just before record 1's header, so only the loader record remains; byte
    // 944 becomes 1 to match.
    std::vector<uint8_t> loaderOnly(clean.begin(), clean.begin() + recordHeader(clean, 1));
    loaderOnly[944] = 1;
    // A second record of 256 bytes at 0x08010000, inside the loader's range.
    std::vector<uint8_t> loaderSplit = loaderOnly;
    // A record written by hand in the layout recordHeader walks. Its 17 header bytes hold 0, 0,
    // 0x01, 0x00 at bytes 9 to 12, which read as length 0x100 = 256. Then come 256 bytes of 0x42
    // and 12 closing bytes.
    std::vector<uint8_t> piece = {0x02, 0, 0,    0,    0,    0,    0x03, 0x02, 0x01,
                                  0,    0, 0x01, 0x00, 0x08, 0x01, 0x00, 0x00};
    piece.resize(piece.size() + 0x100, 0x42);
    piece.insert(piece.end(), {0, 0, 0, 0, 3, 2, 2, 0, 0, 0, 0, 3});
    loaderSplit.insert(loaderSplit.end(), piece.begin(), piece.end());
    // Two records now, so byte 944 becomes 2.
    loaderSplit[944] = 2;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {{"the loader alone", loaderOnly},
                          {"the loader split at 0x08000000 and 0x08010000", loaderSplit}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = root + "/nothing" + std::to_string(n++) + ".sbf";
        writeFile(file, c.bytes);
        RunResult verified = run({"verify", file});
        // Neither file writes anything outside the loader. Both are refused with status 4, and
        // update sends no frame.
        EXPECT_EQ(verified.exitCode, 4);
        EXPECT_NE(verified.out.find("nothing to write into flash"), std::string::npos)
            << verified.out;
        std::filesystem::remove(logPath);
        RunResult refused = run({"--wait", "5", "update", file});
        EXPECT_EQ(refused.exitCode, 4) << refused.err;
        EXPECT_EQ(framesSent(), 0u);
    }
}

TEST_F(E2eCheck, FindingsSpeakTheChosenLanguage) {
    std::vector<uint8_t> clean = builtSuperfile();
    std::vector<uint8_t> damaged = clean;
    damaged[recordHeader(damaged, 1) + 17 + 100] ^= 0x10;
    writeFile(root + "/damaged.sbf", damaged);
    // The Italian file is copied next to the program and chosen by its file name.
    std::filesystem::copy_file(std::string(VANTREL_LANG_DIR) + "/LangIt.lng",
                               installDir + "/LangIt.lng");
    languageOption = "LangIt.lng";
    RunResult verified = run({"verify", root + "/damaged.sbf"});
    EXPECT_EQ(verified.exitCode, 4);
    // "the image's check value ... differs from its descriptor's", in Italian.
    EXPECT_NE(verified.out.find("differisce da quello del suo descrittore"), std::string::npos)
        << verified.out;
    // The English text must not appear alongside the Italian.
    EXPECT_EQ(verified.out.find("differs from its descriptor"), std::string::npos) << verified.out;

    // The words around the findings too, in the command line and in the update's refusal
    // (the window's message): an offset and a line, the errors, the counts and the verdict.
    std::string shx = shxOf(clean);
    // Same line erase as the gap case, so a damaged .shx is checked too.
    size_t line = shx.find("\r\nS3", 100) + 2;
    shx.erase(line, shx.find('\n', line) + 1 - line);
    writeFile(root + "/damaged.shx", bytesOf(shx));
    writeFile(root + "/clean.sbf", clean);
    const std::regex english(
        "\\b(line|offset|errors?|warnings?|fit to write|do not write|further findings)\\b");
    for (const char* name : {"/damaged.sbf", "/damaged.shx", "/clean.sbf"}) {
        RunResult checked = run({"verify", root + name});
        bool clean = std::string(name) == "/clean.sbf";
        // The clean file is never given to update. An empty RunResult keeps the inner loop the
        // same, and its empty err matches nothing.
        RunResult refused = clean ? RunResult() : run({"--wait", "1", "update", root + name});
        for (std::string text : {checked.out + checked.err, refused.err}) {
            // The test folder's path is cut out first, since the regex would also match words
            // inside the path itself.
            for (size_t at = text.find(root); at != std::string::npos; at = text.find(root))
                text.erase(at, root.size());
            EXPECT_FALSE(std::regex_search(text, english)) << name << ":\n" << text;
        }
        // The verdict in Italian: zero errors and zero warnings for the clean file, and the advice
        // not to write for the damaged ones.
        EXPECT_NE(checked.out.find(clean ? "0 errori, 0 avvisi" : "non scrivere questo file"),
                  std::string::npos)
            << checked.out;
    }
}
