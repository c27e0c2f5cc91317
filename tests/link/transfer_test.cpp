// Block-wise image writing, progress, and the failure paths of the transfers.
#include <cerrno>
#include <cstring>
#include "tests/link/link_fixture.h"

#include "link/commands.h"
#include "link/monitor.h"
#include "tests/support/test_bytes.h"

namespace {

using TransferTest = LinkTest;

// Load address of the RAM loader, also used as the target of the image writes in the block tests.
constexpr uint32_t LoaderAddress = 0x08000000;

// Each block size b is tried with four image sizes. Size 0 sends nothing; 2b sends two full
// blocks; b+1 sends a full block and a 1-byte one; b-1 sends a single short block. For example,
// b=1280 with size 1281 gives ADDR 0800000088, a BIN of 1283 bytes, ADDR for 0x08000500, then a
// BIN of 4 bytes.
TEST_F(TransferTest, BlockCountsAndAddressesPerBlockSize) {
    for (int block : {8192, 4096, 1280}) {
        struct Case {
            size_t size;
            std::vector<size_t> blocks;
        };
        const size_t b = static_cast<size_t>(block);
        for (const Case& c :
             {Case{0, {}}, Case{2 * b, {b, b}}, Case{b + 1, {b, 1}}, Case{b - 1, {b - 1}}}) {
            SCOPED_TRACE(testing::Message() << "block " << block << ", image " << c.size);
            // Memory and the wire log are cleared per case, so the comparisons see only this
            // image.
            sim_eraseMemory();
            sim_clearWireLog();
            recorder_reset();
            appState.writeSpeed = block;
            auto path = dir / "work" / "08000000.smg";
            std::vector<uint8_t> image = testbytes_counting(c.size);
            testbytes_write(path.string(), image);

            // Taken per case, so the guard is released at the end of each iteration.
            std::lock_guard<std::timed_mutex> link(appState.linkMutex);
            ASSERT_EQ(flash_writeImage(path.string().c_str(), LoaderAddress, appState.writeSpeed),
                      0);
            std::vector<SimFrame> addrs = linktest_sent("ADDR");
            std::vector<SimFrame> bins = linktest_sent("BIN");
            ASSERT_EQ(addrs.size(), c.blocks.size());
            ASSERT_EQ(bins.size(), c.blocks.size());
            uint32_t address = LoaderAddress;
            for (size_t i = 0; i < c.blocks.size(); ++i) {
                char argument[11];
                flash_addressArgument(address, argument);
                EXPECT_EQ(linktest_text(addrs[i].argument), argument);
                // Each block carries two length bytes in front and a check byte behind, as
                // flash_fillDataBlock lays them out.
                EXPECT_EQ(bins[i].argument.size(), c.blocks[i] + 3);
                // Each ADDR must point just past the bytes the previous BIN carried.
                address += static_cast<uint32_t>(c.blocks[i]);
            }
            EXPECT_EQ(sim_memory(LoaderAddress, c.size), image);
            EXPECT_TRUE(recorder_snapshot().messages.empty());
        }
    }
}

// A block of MaxBlockData bytes plus its three framing bytes must come to exactly FlashFrameSize
// and travel in a single BIN.
TEST_F(TransferTest, LargestBlockFillsOneFrame) {
    appState.writeSpeed = MaxBlockData;
    auto path = dir / "work" / "08000000.smg";
    testbytes_write(path.string(), testbytes_counting(MaxBlockData));
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    ASSERT_EQ(flash_writeImage(path.string().c_str(), LoaderAddress, appState.writeSpeed), 0);
    std::vector<SimFrame> bins = linktest_sent("BIN");
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].length, static_cast<size_t>(FlashFrameSize));
    EXPECT_EQ(sim_memory(LoaderAddress, MaxBlockData), testbytes_counting(MaxBlockData));
}

TEST_F(TransferTest, ProgressMovesInStepsOfTwoOrMore) {
    appState.writeSpeed = 1280;
    auto path = dir / "work" / "08000000.smg";
    // 60 full blocks and a 7-byte one make 61 blocks. That is more than the at most 52 progress
    // values allowed below, so some blocks must pass without an update.
    testbytes_write(path.string(), testbytes_counting(1280 * 60 + 7));
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    ASSERT_EQ(flash_writeImage(path.string().c_str(), LoaderAddress, appState.writeSpeed), 0);

    std::vector<int> progress = recorder_snapshot().progress;
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), 0);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i] - progress[i - 1], 2) << "step " << i;
    EXPECT_GE(progress.back(), 98);
    // Starting at 0 with steps of at least 2 and ending at most at 100 allows 51 values; 52 leaves
    // one to spare.
    EXPECT_LE(progress.size(), 52u);
}

TEST_F(TransferTest, ReadOutBeyondInt32PercentArithmeticRisesToTheEnd) {
    // The read-out uploads the RAM loader first, so one must be in the installation folder.
    putLoader();
    // 21474836 * 100 overflows 32 bits; 21 MB in 1024-byte steps.
    const uint32_t start = 0x10040000;
    // Byte counts run past 21474836, the largest whose product with 100 fits in an int32. The
    // percentages parsed from the group rows must still rise strictly up to 100.
    const uint32_t length = 21474836 + 1024;
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    ASSERT_EQ(flash_readRange(start, start + length, 0, appState.writeSpeed), 0);
    UiRecording seen = recorder_snapshot();
    ASSERT_FALSE(seen.groupProgress.empty());
    int last = 0;
    for (const auto& [row, text] : seen.groupProgress) {
        int percent = std::atoi(text.c_str());
        EXPECT_GT(percent, last) << text;
        last = percent;
    }
    EXPECT_EQ(last, 100);
}

TEST_F(TransferTest, BadBlockSizeStopsWithMessageAndNothingSent) {
    auto path = dir / "work" / "08000000.smg";
    testbytes_write(path.string(), testbytes_counting(100));
    // Zero, negative and one above MaxBlockData are each refused with exactly one message. The
    // check after the loop shows that none of the three sent a frame.
    for (int block : {0, -5, MaxBlockData + 1}) {
        recorder_reset();
        appState.writeSpeed = block;
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        EXPECT_EQ(flash_writeImage(path.string().c_str(), LoaderAddress, appState.writeSpeed), -1);
        EXPECT_EQ(messageTexts(), std::vector<std::string>{"Bad block size"}) << block;
    }
    EXPECT_TRUE(linktest_sent().empty());
}

TEST_F(TransferTest, ImageFileThatCannotBeReadNamesThePath) {
    // A missing file cannot be opened; a folder opens on some systems but cannot be read,
    // which must not pass for an empty image.
    for (const auto& path : {(dir / "work" / "absent.smg").string(), (dir / "work").string()}) {
        recorder_reset();
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        EXPECT_EQ(flash_writeImage(path.c_str(), LoaderAddress, appState.writeSpeed), -1);
        // The message names the path and ends with a newline, for the missing file and for the
        // folder alike.
        EXPECT_EQ(messageTexts(), std::vector<std::string>{"Cannot open " + path + "\n"});
    }
    EXPECT_TRUE(linktest_sent().empty());
}

TEST_F(TransferTest, ReadOutImageThatCannotBeCreated) {
    putLoader();
    // A folder that does not exist makes creating the image fail with ENOENT, whose system text
    // the message must carry.
    appState.workDir = (dir / "no-such-folder").string();
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    EXPECT_EQ(flash_readRange(0x11DBF800, 0x11DC0000, 7, appState.writeSpeed), -1);
    std::string path = (dir / "no-such-folder" / "11DBF800.smg").string();
    // The file, and the system's reason.
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Cannot create " + path + ": " +
                                                       std::strerror(ENOENT) + "\n"});
    // Creating the file is checked before any memory is read.
    EXPECT_TRUE(linktest_sent("READ").empty());
}

TEST_F(TransferTest, StopRequestEndsAReadOutAtItsNextExchangeButNotAWrite) {
    putLoader();
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    // The stop flag outlives a single job, so it is cleared both before and after the test.
    flash_clearStop();
    // While the phone is written a stop is refused.
    ASSERT_TRUE(flash_beginWrite());
    EXPECT_FALSE(flash_requestStop());
    flash_endWrite();
    EXPECT_TRUE(flash_requestStop());
    // A pending stop also keeps a new write from starting.
    EXPECT_FALSE(flash_beginWrite());
    // Asked to stop, the read-out sends nothing more and says nothing went wrong.
    EXPECT_EQ(flash_readRange(0x11DBF800, 0x11DC0000, 7, appState.writeSpeed), -1);
    // LinkStopped sets this end apart from a failure, which is why no message is shown.
    EXPECT_EQ(flash_lastFailure(), LinkStopped);
    EXPECT_TRUE(linktest_sent("ADDR").empty());
    EXPECT_TRUE(linktest_sent("READ").empty());
    EXPECT_TRUE(messageTexts().empty());
    // No partial .part file is left behind either.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(appState.workDir) / "11DBF800.smg.part"));
    flash_clearStop();
}

TEST_F(TransferTest, ShortReadAnswerFailsAndLeavesNoImage) {
    putLoader();
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    // Answer data: 2 leading bytes and 1024 memory bytes; 1025 of them is one short.
    sim_failNthCommand(SimFault::ShortAnswer, 2, "READ", 1025);
    EXPECT_EQ(flash_readRange(0x11DBF800, 0x11DC0000, 7, appState.writeSpeed), -1);
    // A cut-off read-out leaves no image that a later build could take for a whole one.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(appState.workDir) / "11DBF800.smg"));
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(appState.workDir) / "11DBF800.smg.part"));
    // A short answer is reported the same way as no answer.
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"No answer"});
}

// Which message a missing answer or a failed write raises, and that the job stops there.
TEST_F(TransferTest, FailuresOfLoaderStartShowOneFittingMessage) {
    struct Case {
        SimFault fault;
        int n;
        const char* name;
        std::vector<std::string> messages;
    };
    // A silent ADDR or BIN raises only No answer. On RQRC and JUMP a missing answer is reported
    // with that step's own text, and a failed write there adds the same text behind Send failed.
    const Case cases[] = {
        {SimFault::Silent, 1, "ADDR", {"No answer"}},
        {SimFault::Silent, 1, "BIN", {"No answer"}},
        {SimFault::Silent, 1, "RQRC", {"RQRC failed"}},
        {SimFault::Silent, 1, "JUMP", {"JUMP failed"}},
        {SimFault::FailWrite, 1, "BIN", {"Send failed"}},
        {SimFault::FailWrite, 1, "RQRC", {"Send failed", "RQRC failed"}},
        {SimFault::FailWrite, 1, "JUMP", {"Send failed", "JUMP failed"}},
    };
    // 3000 bytes fit in one block at the default 8192, so each first-occurrence fault hits that
    // single block.
    std::string loader = putLoader(3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " fault " << static_cast<int>(c.fault));
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        // Each case starts from a fresh simulator and handle, so a fault or state left by the
        // previous case cannot carry over.
        flash_closeHandle(true);
        sim_reset();
        ASSERT_TRUE(flash_connect());
        recorder_reset();
        sim_failNthCommand(c.fault, c.n, c.name);
        EXPECT_EQ(flash_startLoader(loader.c_str(), LoaderAddress, appState.writeSpeed), -1);
        EXPECT_EQ(messageTexts(), c.messages);
        EXPECT_TRUE(recorder_snapshot().log.empty());
    }
}

TEST_F(TransferTest, FailuresOfReadOutStopWithAMessage) {
    struct Case {
        SimFault fault;
        const char* name;
        std::vector<std::string> messages;
    };
    // A READ fault hits after the loader is running. An RQSN fault hits earlier and adds Query
    // failed behind Send failed.
    const Case cases[] = {
        {SimFault::Silent, "READ", {"No answer"}},
        {SimFault::FailWrite, "READ", {"Send failed"}},
        {SimFault::FailWrite, "RQSN", {"Send failed", "Query failed"}},
    };
    std::string loader = putLoader();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        flash_closeHandle(true);
        sim_reset();
        ASSERT_TRUE(flash_connect());
        recorder_reset();
        sim_failNthCommand(c.fault, 1, c.name);
        EXPECT_EQ(flash_readRange(0x11DBF800, 0x11DC0000, 7, appState.writeSpeed), -1);
        EXPECT_EQ(messageTexts(), c.messages);
        // A read-out that failed before the loader was fully started uploads it again.
        EXPECT_EQ(flash_loaderRunning(), std::string(c.name) == "READ");
    }
}

TEST_F(TransferTest, EraseStepWriteFailuresNameTheStep) {
    struct Case {
        const char* name;
        std::vector<std::string> messages;
    };
    // Each write failure adds its step's own text behind Send failed; for ERASE that text is the
    // bare command name.
    const Case cases[] = {
        {"RQVN", {"Send failed", "Query failed"}},
        {"ERASE", {"Send failed", "ERASE"}},
        {"ADDR", {"Send failed", "Erase address failed"}},
        {"BIN", {"Send failed", "Map failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        flash_closeHandle(true);
        sim_reset();
        ASSERT_TRUE(flash_connect());
        // The loader must be running, as in a job, before the erase step is tried.
        ASSERT_EQ(flash_startLoader(putLoader().c_str(), LoaderAddress, appState.writeSpeed), 0);
        recorder_reset();
        // The fault is aimed at the next occurrence, past the commands the loader start already
        // sent.
        sim_failNthCommand(SimFault::FailWrite, sim_commandCount(c.name) + 1, c.name);
        EXPECT_EQ(flash_eraseAndWriteMap(0x10040000), -1);
        EXPECT_EQ(messageTexts(), c.messages);
    }
    // Silent answers are not judged: the step goes on.
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    flash_closeHandle(true);
    sim_reset();
    ASSERT_TRUE(flash_connect());
    ASSERT_EQ(flash_startLoader(putLoader().c_str(), LoaderAddress, appState.writeSpeed), 0);
    recorder_reset();
    sim_failNthCommand(SimFault::Silent, 1, "ERASE");
    EXPECT_EQ(flash_eraseAndWriteMap(0x10040000), 0);
    EXPECT_TRUE(messageTexts().empty());
}

TEST_F(TransferTest, RefusalsStopTheStepAndNameCommandAddressAndAnswer) {
    struct Case {
        const char* name;
        int n;
        const char* operation;
        std::vector<std::string> messages;
    };
    // The nth occurrence counted after setup is refused, and the message names that command's own
    // address. For example, the second ADDR of the write is 0x10040000 + 4096 = 0x10041000, and
    // the second READ is 0x11DBF800 + 1024 = 0x11DBFC00.
    const Case cases[] = {
        {"ADDR", 2, "write", {"Refused ADDR 0x10041000; answer \"ERR REFUSED\""}},
        {"BIN", 1, "write", {"Refused BIN 0x10040000; answer \"ERR REFUSED\""}},
        {"RQRC", 1, "loader", {"Refused RQRC; answer \"ERR REFUSED\"", "RQRC failed"}},
        {"JUMP", 1, "loader", {"Refused JUMP 0x08000010; answer \"ERR REFUSED\"", "JUMP failed"}},
        {"RQSN", 1, "erase", {"Refused RQSN; answer \"ERR REFUSED\""}},
        {"ERASE", 1, "erase", {"Refused ERASE; answer \"ERR REFUSED\""}},
        {"ADDR", 1, "erase", {"Refused ADDR 0x10040000; answer \"ERR REFUSED\""}},
        {"BIN", 1, "erase", {"Refused BIN 0x10040000; answer \"ERR REFUSED\""}},
        {"READ", 2, "read", {"Refused READ 0x11DBFC00; answer \"ERR REFUSED\""}},
    };
    std::string loader = putLoader(3000);
    std::string image = (std::filesystem::path(appState.workDir) / "image.smg").string();
    // Three 4096-byte blocks, so a second ADDR exists to be refused.
    testbytes_write(image, testbytes_counting(3 * 4096));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " " << c.name << " " << c.n);
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        flash_closeHandle(true);
        sim_reset();
        ASSERT_TRUE(flash_connect());
        // Set per case so the addresses in the expected messages follow from a 4096-byte block
        // size.
        appState.writeSpeed = 4096;
        std::string op = c.operation;
        if (op != "loader") {
            // Write and read go to the RAM loader, as in a job.
            ASSERT_EQ(flash_startLoader(loader.c_str(), LoaderAddress, appState.writeSpeed), 0);
            if (op == "read") {
                ASSERT_EQ(flash_queryInfo(), 0);
            }
            flash_setLoaderRunning(op == "read");
        }
        recorder_reset();
        // Cleared after setup so the last-frame check below sees only the job's own commands.
        sim_clearWireLog();
        // Counting from the commands already sent aims the refusal at the job, not at the setup.
        sim_failNthCommand(SimFault::Refuse, sim_commandCount(c.name) + c.n, c.name);
        // Any operation other than write, loader or erase runs the read-out.
        int result =
            op == "write"    ? flash_writeImage(image.c_str(), 0x10040000, appState.writeSpeed)
            : op == "loader" ? flash_startLoader(loader.c_str(), LoaderAddress, appState.writeSpeed)
            : op == "erase"  ? flash_eraseAndWriteMap(0x10040000)
                             : flash_readRange(0x11DBF800, 0x11DC0000, 7, appState.writeSpeed);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(messageTexts(), c.messages);
        std::vector<SimFrame> sent = linktest_sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().name, c.name); // nothing after the refused command
    }
}

// A late answer arrives after the exchange has timed out, leaving it queued for whoever reads
// next.
TEST_F(TransferTest, LateAnswerIsDroppedBeforeTheNextCommand) {
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    sim_failNthCommand(SimFault::Late, 1, "RQVN");
    uint8_t answer[64];
    EXPECT_EQ(flash_exchange("RQVN", nullptr, 0, TimeoutQuery, answer, sizeof answer), -1);
    EXPECT_EQ(flash_lastFailure(), LinkNoAnswer);
    // RQVN's answer is queued now; RQSF must get its own.
    ASSERT_GT(flash_exchange("RQSF", nullptr, 0, TimeoutQuery, answer, sizeof answer), 0);
    EXPECT_STREQ(flash_lastAnswerName(), "RQSF");
    // The answer is NUL-terminated, so it can be read as a C string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(answer)), "SIMFLASH 64M\x03");
}

TEST_F(TransferTest, TakingThePhoneDropsAnswersLeftQueued) {
    {
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        ASSERT_GT(flash_writeFrame("RQVN", nullptr, 0, TimeoutQuery), 0); // answer not read
    }
    // Taking the phone must discard the RQVN answer still queued, so the exchange that follows
    // gets RQSF's own answer.
    link_takePhone();
    uint8_t answer[64];
    // Runs between take and release, which hold the link here instead of a lock_guard.
    int count = flash_exchange("RQSF", nullptr, 0, TimeoutQuery, answer, sizeof answer);
    // Read before the release, so no other side can exchange in between.
    std::string name = flash_lastAnswerName();
    link_releasePhone();
    EXPECT_GT(count, 0);
    EXPECT_EQ(name, "RQSF");
}

TEST_F(TransferTest, SendingWithoutHandleFailsWithMessage) {
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    flash_closeHandle(true);
    EXPECT_EQ(flash_sendCommand("RQVN", nullptr, 0, TimeoutQuery), -1);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Send failed"});
    // Preset bytes show that a failed read leaves the destination untouched.
    uint8_t answer[8] = {'k', 'e', 'p', 't'};
    EXPECT_EQ(flash_readAnswer(answer, sizeof answer, TimeoutQuery), -1);
    EXPECT_EQ(answer[0], 'k');
}

TEST_F(TransferTest, TimedOutReadLeavesDestination) {
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    // The command goes out but no answer comes back, so only the read times out.
    sim_failNthCommand(SimFault::Silent, 1, "RQVN");
    ASSERT_GE(flash_sendCommand("RQVN", nullptr, 0, TimeoutQuery), 0);
    uint8_t answer[8] = {'k', 'e', 'p', 't'};
    EXPECT_EQ(flash_readAnswer(answer, sizeof answer, TimeoutQuery), -1);
    EXPECT_EQ(answer[0], 'k');
}

} // namespace
