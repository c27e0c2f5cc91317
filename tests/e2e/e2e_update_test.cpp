/*
 * Runs update and its neighbouring commands against the simulated phone, using flash files made
 * three ways. These are the program's own build output, objcopy S-records behind a text header,
 * and raw superfiles assembled record by record. Each case checks the exit code the tests expect:
 * 0 done, 1 stopped after the phone was taken, 3 no usable phone, 4 refused before anything was
 * written, and 130 for Ctrl-C. It also checks what the state file holds afterwards, the frames
 * counted in the wire log, and message texts from the loaded language table. Simulator directive
 * strings make the phone refuse, unplug, corrupt or delay at a counted frame.
 */
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/platform.h"
#include "superfile/catalogue.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "tests/e2e/e2e_support.h"

namespace fs = std::filesystem;

namespace {

// A record's load address and the bytes expected there.
struct Image {
    uint32_t address;
    std::vector<uint8_t> bytes;
};

class E2eUpdate : public E2eTest {
  protected:
    // The eight offered groups at a 64th of their catalogue size (at least 1 byte), so
    // every image ends inside a block.
    void makeImages() {
        // Appends to groups, so a test that calls this twice clears groups first. The pattern seed
        // 10 + row gives each image different bytes.
        for (int row = 0; row < OfferedRowCount; ++row) {
            CodeGroup g{};
            catalogue_lookup(OfferedGroups[row], &g);
            // E.g. a group of 0x40000 bytes gets a 4096-byte image. A group under 64 bytes still
            // gets 1 byte.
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
            // The file name is the address as eight hex digits plus .smg, e.g. 10040000.smg. build
            // reads images named this way from its work folder.
            std::snprintf(name, sizeof name, "%08X.smg", image.address);
            writeFile(buildDir + "/" + name, image.bytes);
        }
        std::string sbf = root + "/flash.sbf";
        std::string keep = workDir;
        // The build runs with buildDir as its work folder, and the real one is restored at once so
        // later runs use it.
        workDir = buildDir;
        RunResult built = run({"build", sbf});
        workDir = keep;
        EXPECT_EQ(built.exitCode, 0) << built.err;
        // 08000000.smg is the loader copy that build left in its folder. Only its content is
        // expected to differ, so its size must equal Default.ldr's.
        loaderImage = readFile(buildDir + "/08000000.smg");
        EXPECT_EQ(loaderImage.size(), loader.size());
        return sbf;
    }
    // The same content as S-records made by objcopy, behind the leading text.
    std::string makeShx() {
        makeImages();
        // In the shx form the loader is Default.ldr's bytes unchanged, so that is what the phone
        // should end up holding.
        loaderImage = loader;
        std::string text = "P2K Superfile";
        // The loader record goes first, followed by the code-group images in catalogue row order.
        std::vector<Image> all = {{0x08000000, loader}};
        all.insert(all.end(), groups.begin(), groups.end());
        for (size_t i = 0; i < all.size(); ++i) {
            std::string bin = root + "/image" + std::to_string(i) + ".bin";
            writeFile(bin, all[i].bytes);
            std::string records = e2e_srecords(bin, all[i].address);
            EXPECT_FALSE(records.empty());
            // Each image's records follow a CRLF after the header text or the previous records.
            text += "\r\n" + records;
        }
        std::string shx = root + "/flash.shx";
        writeFile(shx, std::vector<uint8_t>(text.begin(), text.end()));
        return shx;
    }
    void expectPhoneHoldsTheImages() {
        // Reads every address back from the state file. On a mismatch the address is printed in
        // hex.
        EXPECT_EQ(phoneMemory(0x08000000, loaderImage.size()), loaderImage);
        for (const Image& image : groups)
            EXPECT_EQ(phoneMemory(image.address, image.bytes.size()), image.bytes)
                << std::hex << image.address;
    }
    // A superfile of exactly these records, in this order, whatever their addresses.
    std::string rawSuperfile(const std::vector<Image>& records) {
        // Header fields come from a zero-filled buffer. Records are copied verbatim and in order
        // with no checks. This lets tests make files that build would not: no loader, out-of-range
        // addresses, empty records, or a loader range split in two.
        std::vector<uint8_t> bytes(SuperfileHeaderSize, 0);
        sbf_writeHeaderFields(bytes.data(), "Thu August 31 8.54.9 2006",
                              static_cast<uint16_t>(records.size()));
        for (const Image& record : records) {
            uint8_t head[RecordHeaderSize];
            sbf_writeRecordHeader(head, static_cast<uint32_t>(record.bytes.size()), record.address);
            bytes.insert(bytes.end(), head, head + RecordHeaderSize);
            bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
            bytes.insert(bytes.end(), RecordTrailer, RecordTrailer + RecordTrailerSize);
        }
        std::string path = root + "/raw.sbf";
        writeFile(path, bytes);
        return path;
    }
    bool setRemains() {
        // Either the list or the first code group's image in the work folder counts as a set left
        // behind.
        return fs::exists(workDir + "/CodeGroups.dat") || fs::exists(workDir + "/10040000.smg");
    }
    int blocks(size_t size, size_t block) {
        // Rounds up, e.g. 3000 bytes in 1280-byte blocks is 3, and the 102400-byte loader in
        // 8192-byte blocks is 13.
        return static_cast<int>((size + block - 1) / block);
    }
    std::vector<Image> groups;
    std::vector<uint8_t> loaderImage;
};

TEST_F(E2eUpdate, FromSuperfileAndFromShxLeavesExactlyTheImagesAndRemovesTheSet) {
    // Both file forms run in one test. The state file is removed first so each pass starts from a
    // fresh phone, and the log is removed at the end so counts cover only one pass.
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
        // A successful update restarts the phone exactly once.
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
        // E.g. at 8192 the loader takes 13 BIN frames, plus one for the map. Each image then adds
        // its own rounded-up count.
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
        // Integer division counts only full blocks. The 102400-byte loader at 1280 gives exactly
        // 80 with no partial one, and at 8192 it gives 12 plus one shorter block.
        int expectedFull = static_cast<int>(loaderImage.size() / block);
        for (const Image& image : groups)
            expectedFull += static_cast<int>(image.bytes.size() / block);
        EXPECT_EQ(full, expectedFull);
        expectPhoneHoldsTheImages();
    }
}

TEST_F(E2eUpdate, UnplugDuringTheWritesStopsWithoutRestartAndKeepsTheSet) {
    std::string sbf = makeSuperfile();
    // The simulated phone disappears after the sixth BIN. The update must then fail with 1, send
    // no RESTART, and leave the set for a later run.
    RunResult result = run({"update", sbf}, "unplug-after 6 BIN");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.err.empty());
    EXPECT_EQ(sentCount("RESTART"), 0);
    EXPECT_TRUE(setRemains());
    EXPECT_EQ(result.out.find(text(SlotGroupsWritten)), std::string::npos);
}

TEST_F(E2eUpdate, RefusedAddressStopsTheUpdateBeforeItsBlockLandsElsewhere) {
    // 0x00001000 lies outside every code group: the check refuses it, and written all the
    // same (--force) the RAM loader refuses its ADDR.
    std::vector<uint8_t> cg1 = pattern(3000, 21);
    std::string sbf =
        rawSuperfile({{0x08000000, loader}, {0x10040000, cg1}, {0x00001000, pattern(500, 22)}});
    // --force gets past the file check so that the phone itself answers the bad address.
    RunResult result = run({"update", sbf, "--force"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    // The first code group, sent before the refused record, is already in place.
    EXPECT_EQ(phoneMemory(0x10040000, cg1.size()), cg1);
    std::string answered = text(SlotAnswered);
    // The %1 in the answered text is replaced by the phone's reply, giving the exact wording
    // expected on stderr.
    answered.replace(answered.find("%1"), 2, "ERR RANGE");
    EXPECT_NE(result.err.find(std::string(text(SlotRefused)) + " ADDR 0x00001000; " + answered),
              std::string::npos)
        << result.err;
    EXPECT_EQ(sentCount("RESTART"), 0);
    EXPECT_EQ(result.out.find(text(SlotPhoneRestarted)), std::string::npos) << result.out;
    // No BIN follows the refused ADDR.
    std::vector<WireFrame> frames = wire();
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        // rfind with position 0 tests whether the argument starts with the address.
        if (frames[i].name == "ADDR" && frames[i].argument.rfind("00001000", 0) == 0) {
            for (size_t k = i + 1; k < frames.size(); ++k)
                EXPECT_FALSE(frames[k].direction == ">>" && frames[k].name == "BIN");
        }
    }
}

TEST_F(E2eUpdate, FailedEraseStopsBeforeAnyImageAndSaysTheUpdateCanBeRunAgain) {
    std::string sbf = makeSuperfile();
    RunResult result = run({"update", sbf}, "refuse 1 ERASE");
    EXPECT_EQ(result.exitCode, 1);
    // Only the loader's blocks go out, e.g. 13 at the default 8192-byte block, and no image block
    // follows.
    EXPECT_EQ(sentCount("BIN"), blocks(loaderImage.size(), 8192)); // the loader's only
    EXPECT_EQ(sentCount("RESTART"), 0);
    EXPECT_TRUE(setRemains());
    EXPECT_EQ(result.out.find(text(SlotEraseDone)), std::string::npos) << result.out;
    // The erasing line with 0 s shows the erase step began and was refused at once.
    EXPECT_NE(result.out.find(std::string(text(SlotErasing)) + " 0 s"), std::string::npos)
        << result.out;
    // The error must name the erase stop, the reason and the phone's state, so the user knows the
    // loader is still running and the update can be run again.
    for (int slot : {SlotUpdateStopErase, SlotWhyRefused, SlotStateLoaderRunning})
        EXPECT_NE(result.err.find(text(slot)), std::string::npos) << slot << result.err;
}

TEST_F(E2eUpdate, FileWithNothingToWriteIsRefusedBeforeAnyWait) {
    std::string readme = root + "/README.md";
    // Longer than a superfile's header, as the project's own README is.
    std::string textFile = "# Vantrel\n";
    while (textFile.size() < 20000)
        textFile += "A tool that writes flash files into phones in flash mode.\n";
    writeFile(readme, std::vector<uint8_t>(textFile.begin(), textFile.end()));
    std::string zeros = root + "/zeros.sbf";
    // 100 KiB of zeros and a header with no records are the other two files without anything to
    // write.
    writeFile(zeros, std::vector<uint8_t>(100 * 1024, 0));
    std::string headerOnly = rawSuperfile({});
    for (const std::string& file : {readme, zeros, headerOnly}) {
        SCOPED_TRACE(file);
        fs::remove(logPath);
        // The file check refuses it before any wait; with --force the job's own check does.
        RunResult result = run({"--wait", "30", "update", file}, "attached no");
        // Exit 4 with no no-phone message, although no phone is attached and the wait is 30
        // seconds, shows the refusal came before any wait.
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_NE(result.err.find(text(SlotFileCheckFailed)), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(text(SlotUpdateNoPhone)), std::string::npos)
            << result.err; // no wait
        EXPECT_EQ(sentCount("RESTART") + sentCount("ADDR"), 0);
        fs::remove(logPath);
        // With the phone attached and the check skipped, the file is still refused. Either message
        // is accepted, depending on how far each file gets.
        result = run({"--wait", "30", "--force", "update", file});
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_TRUE(result.err.find(text(SlotNothingToWrite)) != std::string::npos ||
                    result.err.find(text(SlotNotSuperfile)) != std::string::npos)
            << result.err;
        EXPECT_EQ(result.out.find(text(SlotPhoneRestarted)), std::string::npos) << result.out;
        EXPECT_EQ(sentCount("RESTART") + sentCount("ADDR") + sentCount("BIN"), 0);
    }
}

TEST_F(E2eUpdate, SuperfileWithoutLoaderRecordWritesNothing) {
    // Code groups but no record at 0x08000000, so there is no loader to start.
    std::string sbf =
        rawSuperfile({{0x10040000, pattern(3000, 23)}, {0x13BC0000, pattern(900, 24)}});
    RunResult result = run({"update", sbf});
    EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
    EXPECT_NE(result.err.find(text(SlotFileCheckFailed)), std::string::npos) << result.err;
    EXPECT_EQ(sentCount("BIN"), 0);
    // Past the file check, the job itself refuses to start a code group as the loader.
    fs::remove(logPath);
    // With --force the file check is skipped. No ERASE, no BIN and no loader start may follow.
    result = run({"--force", "update", sbf});
    EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
    EXPECT_EQ(sentCount("BIN"), 0);
    EXPECT_EQ(sentCount("ERASE"), 0);
    EXPECT_EQ(sentCount("RESTART"), 0);
    EXPECT_EQ(result.out.find(text(SlotLoaderStarted)), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(text(SlotPhoneRestarted)), std::string::npos) << result.out;
    EXPECT_NE(result.err.find(text(SlotLoaderNotFirst)), std::string::npos) << result.err;
}

TEST_F(E2eUpdate, WorkFolderHeldByAnotherProcessRefusesEveryJobAtOnce) {
    std::string sbf = makeSuperfile();
    // What a running job leaves in the folder: its image set.
    RunResult split = run({"split", sbf});
    ASSERT_EQ(split.exitCode, 0) << split.err;
    std::vector<uint8_t> list = readFile(workDir + "/CodeGroups.dat");
    std::vector<uint8_t> cg1 = readFile(workDir + "/10040000.smg");
    // This test process holds the work folder's lock until the end of the test. busy reports
    // whether the lock was already taken.
    FolderLock held; // this process plays the job that holds the folder
    bool busy = false;
    ASSERT_EQ(folder_lock(workDir, &held, &busy), 0);
    // makeShx writes into the root, not the work folder, so building this list leaves the held
    // folder alone.
    const std::vector<std::vector<std::string>> commands = {{"update", sbf},
                                                            {"split", makeShx()},
                                                            {"build", root + "/built.sbf"},
                                                            {"backup", root + "/backup.sbf"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> args = {"--wait", "30"};
        args.insert(args.end(), command.begin(), command.end());
        // With no phone attached and a 30-second wait, the busy message must come without any
        // wait.
        RunResult result = run(args, "attached no");
        EXPECT_EQ(result.exitCode, 4);
        EXPECT_NE(result.err.find(std::string(text(SlotFolderBusy)) + " " + workDir),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.err.find(text(SlotUpdateNoPhone)),
                  std::string::npos); // no wait for the phone
        EXPECT_EQ(result.err.find(text(SlotBackupNoPhone)), std::string::npos);
    }
    // No refused job has touched the set that split left.
    EXPECT_EQ(readFile(workDir + "/CodeGroups.dat"), list);
    EXPECT_EQ(readFile(workDir + "/10040000.smg"), cg1);
    EXPECT_FALSE(fs::exists(root + "/built.sbf"));
    EXPECT_FALSE(fs::exists(root + "/backup.sbf"));
}

TEST_F(E2eUpdate, ClosedOutputPipeStopsTheOutputNotTheJob) {
    std::string sbf = makeSuperfile();
    // Exit 0 and a full write, although every line the program prints fails to reach a reader.
    RunResult result = runIntoClosedPipe({"update", sbf}, "");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    expectPhoneHoldsTheImages();
    EXPECT_EQ(sentCount("RESTART"), 1);
}

TEST_F(E2eUpdate, HangUpWhileWritingIsTakenLikeCtrlCAndTheJobGoesOn) {
    std::string sbf = makeSuperfile();
    startBackground({"update", sbf}, "usb-delay on");
    // The hang-up is sent once the erase-done text has been written, so it arrives while the
    // images are being written.
    ASSERT_TRUE(waitOutput(text(SlotEraseDone), 30000));
    // The long reap lets the job finish. It must end with 0 and say that the write goes on.
    RunResult result = interruptBackground(SIGHUP, 300000);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find(text(SlotWriteGoesOn)), std::string::npos) << result.err;
    expectPhoneHoldsTheImages();
    EXPECT_EQ(sentCount("RESTART"), 1);
}

TEST_F(E2eUpdate, UnusableWorkFolderIsRefusedBeforeAnyWait) {
    std::string sbf = makeSuperfile();
    std::string file = root + "/plain-file";
    writeFile(file, {0});
    // A plain file as the parent folder makes the requested work folder impossible to create.
    RunResult result =
        run({"--wait", "30", "--work-dir", file + "/work", "update", sbf}, "attached no");
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.err.find(std::string(text(SlotFolderUnusable)) + " " + file + "/work"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find(text(SlotUpdateNoPhone)), std::string::npos) << result.err;
}

TEST_F(E2eUpdate, CtrlCBeforeThePhoneIsTakenExits130) {
    std::string sbf = makeSuperfile();
    // No phone and no plug directive, so the program stays waiting until interrupted.
    startBackground({"--wait", "30", "update", sbf}, "attached no");
    ASSERT_TRUE(waitOutput(text(SlotNoPhone), 10000)); // the program is waiting
    RunResult result = interruptBackground();
    // 130 is the exit code for an interrupt before the phone was taken, and no ADDR may have been
    // sent.
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_NE(result.err.find(text(SlotInterrupted)), std::string::npos) << result.err;
    EXPECT_EQ(sentCount("ADDR"), 0);
}

TEST_F(E2eUpdate, NoLanguageFileStillGivesEveryMessageItsWords) {
    // No LangIt.lng in the installation folder and none named.
    languageOption.clear();
    RunResult result = run({"update", root + "/nonexistent.sbf"});
    EXPECT_EQ(result.exitCode, 4);
    // An error that names the file.
    EXPECT_EQ(result.err, std::string(text(SlotErrorCaption)) + ": " + text(SlotCliFileMissing) +
                              " " + root + "/nonexistent.sbf\n");
}

TEST_F(E2eUpdate, AFolderGivenAsTheFlashFileIsCalledAFolder) {
    RunResult result = run({"update", root});
    EXPECT_EQ(result.exitCode, 4);
    // A folder passed as the flash file gets its own message, and nothing reaches the phone.
    EXPECT_EQ(result.err, std::string(text(SlotErrorCaption)) + ": " + text(SlotCliFileIsFolder) +
                              " " + root + "\n");
    EXPECT_EQ(sentCount("ADDR"), 0);
    // The commands that read a flash file without a phone say the same.
    for (const char* command : {"info", "split"}) {
        SCOPED_TRACE(command);
        RunResult folder = run({command, root});
        EXPECT_EQ(folder.exitCode, 4);
        EXPECT_NE(folder.err.find(std::string(text(SlotCliFileIsFolder)) + " " + root),
                  std::string::npos)
            << folder.err;
        RunResult missing = run({command, root + "/nonexistent.sbf"});
        EXPECT_EQ(missing.exitCode, 4);
        EXPECT_NE(missing.err.find(std::string(text(SlotCliFileMissing)) + " " + root +
                                   "/nonexistent.sbf"),
                  std::string::npos)
            << missing.err;
    }
}

TEST_F(E2eUpdate, RefusedFileIsReportedBeforeAnyWaitForThePhone) {
    std::string damaged = root + "/damaged.sbf";
    // 5000 bytes of pattern stand for a file that is not a superfile.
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
    // Well under the 30-second wait, so the program cannot have waited for the phone.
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
        // %1 in a text is the name the program was started as.
        std::string said = text(c.slot);
        if (size_t name = said.find("%1"); name != std::string::npos)
            said.replace(name, 2, "vantrel");
        // Searching again from one past the first match must fail, so the message is printed
        // exactly once.
        size_t first = result.err.find(said);
        ASSERT_NE(first, std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << result.err;
        // Neither BIN nor READ frames may go out, since no phone was claimed.
        EXPECT_EQ(sentCount("BIN") + sentCount("READ"), 0);
    }
}

} // namespace

namespace {

// Frames sent to the phone with this name, in order.
std::vector<WireFrame> sentFrames(const std::vector<WireFrame>& frames, const std::string& name) {
    // Keeps the wire log's order and only frames sent to the phone.
    std::vector<WireFrame> out;
    for (const WireFrame& frame : frames)
        if (frame.direction == ">>" && frame.name == name)
            out.push_back(frame);
    return out;
}

} // namespace

TEST_F(E2eUpdate, NoCodeGroupByteToWriteIsRefusedBeforeAnyWaitEvenWhenForced) {
    // The loader plus one code-group record of zero bytes.
    std::string empties = rawSuperfile({{0x08000000, loader}, {0x10040000, {}}});
    fs::rename(empties, root + "/one-empty.sbf");
    std::vector<Image> allEmpty = {{0x08000000, loader}};
    // Every offered group appears at its catalogue start, each with no bytes.
    for (int row = 0; row < OfferedRowCount; ++row)
        allEmpty.push_back({CodeGroupCatalogue[OfferedGroups[row]].start, {}});
    fs::rename(rawSuperfile(allEmpty), root + "/all-empty.sbf");
    // The loader's range split in two, and nothing behind it.
    std::string inLoader = rawSuperfile({{0x08000000, loader}, {0x08010000, pattern(500, 31)}});
    fs::rename(inLoader, root + "/loader-only.sbf");
    // The same split loader written as S-records behind the text header.
    std::string shx = "P2K Superfile";
    std::vector<Image> halves = {{0x08000000, loader}, {0x08010000, pattern(700, 32)}};
    for (size_t i = 0; i < halves.size(); ++i) {
        std::string bin = root + "/half" + std::to_string(i) + ".bin";
        writeFile(bin, halves[i].bytes);
        shx += "\r\n" + e2e_srecords(bin, halves[i].address);
    }
    writeFile(root + "/loader-halves.shx", std::vector<uint8_t>(shx.begin(), shx.end()));

    for (const char* name :
         {"one-empty.sbf", "all-empty.sbf", "loader-only.sbf", "loader-halves.shx"}) {
        SCOPED_TRACE(name);
        std::string file = root + "/" + name;
        fs::remove(logPath);
        // Forced and with no phone, the refusal still comes before any wait for the phone.
        RunResult result = run({"--wait", "30", "--force", "update", file}, "attached no");
        EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
        EXPECT_NE(result.err.find(text(SlotNothingToWrite)), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(text(SlotUpdateNoPhone)), std::string::npos) << result.err;
        // With the phone there, not even the loader goes out, let alone ERASE.
        fs::remove(logPath);
        // Now with the phone attached: the refusal must still come before the loader is sent.
        result = run({"--force", "update", file});
        EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
        EXPECT_EQ(sentCount("ERASE") + sentCount("BIN") + sentCount("RESTART"), 0);
        EXPECT_EQ(result.out.find(text(SlotPhoneRestarted)), std::string::npos) << result.out;
    }
}

TEST_F(E2eUpdate, EraseClearsTheMapRangesAndTheGroupsTheMapLeavesOut) {
    std::string sbf = makeSuperfile();
    // Beyond the images: CG2 and CG8, which the map leaves out; CG3 and CG7, which only
    // the map names; the tail of CG1.
    CodeGroup cg2{}, cg8{};
    catalogue_lookup(2, &cg2);
    catalogue_lookup(8, &cg8);
    // 64-byte spots: 4096 bytes past a 64th of CG2's size, the last 64 bytes of CG8, and three
    // fixed addresses.
    const uint32_t spots[] = {cg2.start + cg2.size / 64 + 4096, cg8.start + cg8.size - 64,
                              0x1000F000, 0x10010000, 0x118DA400};
    for (uint32_t spot : spots)
        seedPhone(spot, pattern(64, spot));
    RunResult result = run({"update", sbf});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (uint32_t spot : spots)
        EXPECT_EQ(phoneMemory(spot, 64), std::vector<uint8_t>(64, 0xFF)) << std::hex << spot;
    expectPhoneHoldsTheImages();
}

TEST_F(E2eUpdate, UpdateStoppedAfterTheEraseLeavesThePhoneErasedAndSaysSo) {
    std::string sbf = makeSuperfile();
    // Seeds CG1's start with 4096 bytes so the erase can be seen there.
    seedPhone(0x10040000, pattern(4096, 41));
    // The first code-group ADDR: after the loader's blocks and the erase step's ADDR.
    int firstImageAddr = blocks(loaderImage.size(), 8192) + 2;
    RunResult result = run({"update", sbf}, "refuse " + std::to_string(firstImageAddr) + " ADDR");
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    // The seeded bytes are gone (0xFF), and the error says the phone is left erased.
    EXPECT_EQ(phoneMemory(0x10040000, 4096), std::vector<uint8_t>(4096, 0xFF));
    EXPECT_NE(result.err.find(text(SlotStateErased)), std::string::npos) << result.err;
    EXPECT_EQ(sentCount("RESTART"), 0);
}

TEST_F(E2eUpdate, RangesOnlyTheMapNamesAreWritten) {
    std::vector<uint8_t> cg3 = pattern(3000, 51), cg7 = pattern(5000, 52);
    // CG3 and CG7 at the addresses the erase test uses for ranges only the map names.
    std::string sbf = rawSuperfile({{0x08000000, loader}, {0x1000F000, cg3}, {0x10010000, cg7}});
    RunResult result = run({"--force", "update", sbf});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(phoneMemory(0x1000F000, cg3.size()), cg3);
    EXPECT_EQ(phoneMemory(0x10010000, cg7.size()), cg7);
}

TEST_F(E2eUpdate, ReadBackAsksOnlyForKnownFlashMemory) {
    struct Case {
        const char* what;
        std::vector<Image> images;
    } cases[] = {
        {"256 bytes at the top of CG8", {{0x08000000, loader}, {0x13F7FF00, pattern(256, 61)}}},
        {"an image in the loader's range",
         {{0x08000000, loader}, {0x10040000, pattern(3000, 62)}, {0x08010000, pattern(600, 63)}}},
        {"the last bytes of CG18", {{0x08000000, loader}, {0x11DBFF00, pattern(256, 64)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(logPath);
        RunResult result = run({"--force", "update", rawSuperfile(c.images)});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        std::vector<WireFrame> reads = sentFrames(wire(), "READ");
        EXPECT_FALSE(reads.empty());
        for (const WireFrame& read : reads) {
            // The first eight characters of a READ argument are its address in hex.
            uint32_t address = std::stoul(read.argument.substr(0, 8), nullptr, 16);
            // A read of 1 KiB ends inside flash memory, and inside the image's group.
            EXPECT_GE(address, 0x10000000u) << read.argument;
            // Each READ is 0x400 bytes long. It must lie between 0x10000000 and 0x13F80000 and
            // must not cross 0x11DC0000.
            EXPECT_TRUE(address + 0x400 <= 0x13F80000u) << read.argument;
            EXPECT_FALSE(address < 0x11DC0000u && address + 0x400 > 0x11DC0000u) << read.argument;
        }
        // Index 0 is the loader, so only the code-group images are read back.
        for (size_t i = 1; i < c.images.size(); ++i)
            EXPECT_EQ(phoneMemory(c.images[i].address, c.images[i].bytes.size()),
                      c.images[i].bytes);
    }
}

TEST_F(E2eUpdate, RefusalsDuringTheReadBackStopTheUpdateAndSayRefused) {
    std::string sbf = makeSuperfile();
    // Block counts at the default 8192-byte block, e.g. 13 for the loader.
    int loaderBlocks = blocks(loaderImage.size(), 8192);
    int imageBlocks = 0;
    for (const Image& image : groups)
        imageBlocks += blocks(image.bytes.size(), 8192);
    // The repair's exchanges come right after every block of the write (and the erase
    // step's ADDR and map BIN); the first code-group block lands wrong.
    std::string repair = std::to_string(loaderBlocks + 1 + imageBlocks + 1);
    // Ends with ';' so a refusal directive can follow it in the same string.
    std::string landsWrong = "corrupt-bin " + std::to_string(loaderBlocks + 1) + ";";
    struct Case {
        std::string what, simSet, says;
    } cases[] = {
        {"READ refused", "refuse 1 READ", "READ 0x10040000"},
        {"repair ADDR refused", landsWrong + "refuse " + repair + " ADDR", "ADDR 0x10040000"},
        {"repair BIN refused", landsWrong + "refuse " + repair + " BIN", "BIN 0x10040000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(logPath);
        RunResult result = run({"update", sbf}, c.simSet);
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        // The refusal names the command and quotes the phone's answer.
        size_t refused = result.err.find(std::string(text(SlotRefused)) + " " + c.says);
        EXPECT_NE(refused, std::string::npos) << result.err;
        // The phone's ERR answer must come after the refusal text.
        EXPECT_NE(result.err.find("ERR", refused), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(text(SlotNoAnswer)), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find(text(SlotVerifyFailed)), std::string::npos) << result.err;
        EXPECT_EQ(sentCount("RESTART"), 0);
        // Nothing is written after a refused ADDR.
        std::vector<WireFrame> frames = wire();
        for (size_t i = 0; i + 1 < frames.size(); ++i) {
            // An ERR received right after an ADDR marks a refused ADDR.
            if (frames[i].direction == "<<" && frames[i].name == "ERR" && i > 0 &&
                frames[i - 1].name == "ADDR") {
                for (size_t k = i + 1; k < frames.size(); ++k)
                    EXPECT_FALSE(frames[k].direction == ">>" && frames[k].name == "BIN");
            }
        }
        // CG18, the signature, is untouched by a repair that went elsewhere.
        const Image& cg18 = groups[7];
        EXPECT_EQ(phoneMemory(cg18.address, cg18.bytes.size()), cg18.bytes);
    }
}

TEST_F(E2eUpdate, RefusedRestartSaysTheUpdateIsWrittenButThePhoneDidNotRestart) {
    std::string sbf = makeSuperfile();
    // The images are written but the restart is refused, so the exit code is 1 and no restarted
    // message appears.
    RunResult result = run({"update", sbf}, "refuse 1 RESTART");
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find(text(SlotRestartRefused)), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find(text(SlotPhoneRestarted)), std::string::npos) << result.out;
    expectPhoneHoldsTheImages();
}

TEST_F(E2eUpdate, HangUpUnderNohupIsIgnoredWhileWaitingForThePhone) {
    std::string sbf = makeSuperfile();
    // As nohup starts it: a hang-up ignored from the start.
    struct sigaction ignore {
    }, previous{};
    // An ignored signal stays ignored across posix_spawn when no default is requested, so the
    // child starts with SIGHUP ignored, as under nohup.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &previous);
    startBackground({"--wait", "60", "update", sbf}, "attached no;plug-at 3000");
    // Restores the test process's own SIGHUP handling right after the spawn.
    sigaction(SIGHUP, &previous, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // while it waits
    // The hang-up is ignored. The phone plugs in, the job finishes with 0 and every image is in
    // place.
    RunResult result = interruptBackground(SIGHUP, 300000);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    expectPhoneHoldsTheImages();
}

TEST_F(E2eUpdate, SplitThatCannotWriteNamesTheReasonAndLeavesNoHalfSet) {
    std::string sbf = makeSuperfile();
    // The third image's file is a full disk.
    fs::create_directories(workDir);
    // Every write into /dev/full fails with ENOSPC. The error must quote that reason and no part
    // of the set may remain.
    fs::create_symlink("/dev/full", workDir + "/11DC0000.smg");
    RunResult result = run({"update", sbf});
    EXPECT_EQ(result.exitCode, 4) << result.out << result.err;
    EXPECT_NE(result.err.find(std::strerror(ENOSPC)), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(workDir + "/CodeGroups.dat"));
    EXPECT_FALSE(fs::exists(workDir + "/10040000.smg"));
    EXPECT_EQ(sentCount("ADDR"), 0);
}
