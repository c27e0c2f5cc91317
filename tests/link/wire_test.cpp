// Frames on the wire for the commands and sequences of the link, seen by the simulated phone.
#include "tests/link/link_fixture.h"

#include "link/commands.h"
#include "superfile/catalogue.h"
#include "tests/support/test_bytes.h"

namespace {

// The bytes a frame of this name and argument has on the wire.
std::vector<uint8_t> frameBytes(const SimFrame& frame) {
    // Rebuilds the wire form of a recorded frame: start byte 0x02, the name's characters, then
    // 0x1E and the argument bytes only when there is an argument, then end byte 0x03. For RQVN
    // without an argument that makes 1 + 4 + 1 = 6 bytes.
    std::vector<uint8_t> bytes;
    bytes.reserve(frame.length);
    bytes.push_back(0x02);
    for (char c : frame.name)
        bytes.push_back(static_cast<uint8_t>(c));
    if (!frame.argument.empty()) {
        bytes.push_back(0x1E);
        for (uint8_t b : frame.argument)
            bytes.push_back(b);
    }
    bytes.push_back(0x03);
    return bytes;
}

using WireTest = LinkTest;

TEST_F(WireTest, CommandsWithoutArgumentCarryNoRs) {
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    // Two argument bytes are passed with a count of zero, so neither may reach the wire, and the
    // returned 6 is the frame's byte count.
    const uint8_t ignored[] = {0x41, 0x42};
    EXPECT_EQ(flash_sendCommand("RQVN", ignored, 0, TimeoutQuery), 6);
    std::vector<SimFrame> sent = linktest_sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].length, 6u);
    EXPECT_EQ(frameBytes(sent[0]), (std::vector<uint8_t>{0x02, 0x52, 0x51, 0x56, 0x4E, 0x03}));
}

// Identification sends three queries in this fixed order, none with an argument, and a success
// shows no message to the user.
TEST_F(WireTest, IdentificationQueriesInOrder) {
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    EXPECT_EQ(flash_queryInfo(), 0);
    std::vector<SimFrame> sent = linktest_sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].name, "RQVN");
    EXPECT_EQ(sent[1].name, "RQSN");
    EXPECT_EQ(sent[2].name, "RQSF");
    for (const SimFrame& frame : sent)
        EXPECT_TRUE(frame.argument.empty());
    EXPECT_TRUE(recorder_snapshot().messages.empty());
}

TEST_F(WireTest, EraseStepFramesForLoaderAndGroupAddresses) {
    struct Case {
        uint32_t address;
        const char* addr;
    };
    // Each case starts on a fresh connection: the handle is closed, the simulator reset and
    // reconnected, and the loader started, so no frames or state carry over between addresses.
    for (const Case& c : {Case{0x08000000, "0800000890"}, Case{0x10040000, "1004000085"}}) {
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        flash_closeHandle(true);
        sim_reset();
        ASSERT_TRUE(flash_connect());
        // The erase step speaks to the RAM loader.
        ASSERT_EQ(flash_startLoader(putLoader().c_str(), 0x08000000, appState.writeSpeed), 0);
        // Clearing the log after the loader start leaves only the erase step's frames; of those
        // six, the last three are the ERASE, ADDR and BIN frames checked below.
        sim_clearWireLog();

        EXPECT_EQ(flash_eraseAndWriteMap(c.address), 0);
        std::vector<SimFrame> sent = linktest_sent();
        ASSERT_EQ(sent.size(), 6u) << c.addr;
        EXPECT_EQ(sent[3].name, "ERASE");
        EXPECT_EQ(frameBytes(sent[3]),
                  (std::vector<uint8_t>{0x02, 0x45, 0x52, 0x41, 0x53, 0x45, 0x1E, 0x80, 0x03}));
        EXPECT_EQ(sent[4].name, "ADDR");
        EXPECT_EQ(linktest_text(sent[4].argument), c.addr);
        EXPECT_EQ(sent[5].name, "BIN");
        // The BIN frame carries the whole code group map block unchanged, whatever the address.
        EXPECT_EQ(
            sent[5].argument,
            std::vector<uint8_t>(CodeGroupMapBlock, CodeGroupMapBlock + CodeGroupMapBlockSize));
    }
}

TEST_F(WireTest, RestartClosesTheConnectionWhateverTheAnswer) {
    // Both branches must end in the same state, with no handle, no phone and no loader, whether
    // the phone answers RESTART or stays silent.
    for (bool answered : {true, false}) {
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        flash_closeHandle(true);
        sim_reset();
        ASSERT_TRUE(flash_connect());
        // Marked connected with the loader running, so the checks below show that flash_restart
        // clears both.
        appState.phoneConnected = true;
        flash_setLoaderRunning(true);
        sim_clearWireLog();
        if (!answered)
            sim_failNthCommand(SimFault::Silent, 1, "RESTART");

        flash_restart();
        std::vector<SimFrame> sent = linktest_sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(frameBytes(sent[0]),
                  (std::vector<uint8_t>{0x02, 0x52, 0x45, 0x53, 0x54, 0x41, 0x52, 0x54, 0x03}));
        EXPECT_EQ(appState.deviceHandle, nullptr);
        EXPECT_FALSE(appState.phoneConnected);
        EXPECT_FALSE(flash_loaderRunning());
    }
}

TEST_F(WireTest, LoaderUploadRangeAndJump) {
    // The upload is ADDR, BIN, RQRC with the loaded range, then JUMP, in that order; afterwards
    // the simulator runs in RAM loader mode and the log holds one line.
    std::string loader = putLoader(3000);
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    ASSERT_EQ(flash_startLoader(loader.c_str(), 0x08000000, appState.writeSpeed), 0);
    std::vector<SimFrame> sent = linktest_sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].name, "ADDR");
    EXPECT_EQ(linktest_text(sent[0].argument), "0800000088");
    EXPECT_EQ(sent[1].name, "BIN");
    EXPECT_EQ(sent[2].name, "RQRC");
    EXPECT_EQ(linktest_text(sent[2].argument), "08000000,08018FFF");
    EXPECT_EQ(sent[3].name, "JUMP");
    EXPECT_EQ(linktest_text(sent[3].argument), "0800001089");
    EXPECT_EQ(sim_mode(), SimMode::RamLoader);
    EXPECT_EQ(recorder_snapshot().log, std::vector<std::string>{"Loader started"});
}

TEST_F(WireTest, ReadOutOfTwoStepsIntoImageFile) {
    putLoader();
    // 2048 counting bytes from 0x11DBF800 fill the range up to 0x11DC0000 exactly (0x800 bytes),
    // so it is read in two steps of 0x400: READ at 11DBF800 and at 11DBFC00, each of length 0400.
    std::vector<uint8_t> memory = testbytes_counting(2048);
    ASSERT_EQ(sim_setMemory(0x11DBF800, memory), 0);
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);

    ASSERT_EQ(flash_readRange(0x11DBF800, 0x11DC0000, 7, appState.writeSpeed), 0);
    std::vector<SimFrame> reads = linktest_sent("READ");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(linktest_text(reads[0].argument), "11DBF800,0400");
    EXPECT_EQ(linktest_text(reads[1].argument), "11DBFC00,0400");
    // The image file is named after the start address, lies in the work folder and holds the bytes
    // in memory order.
    EXPECT_EQ(testbytes_read((std::filesystem::path(appState.workDir) / "11DBF800.smg").string()),
              memory);
    EXPECT_TRUE(flash_loaderRunning());
    EXPECT_EQ(linktest_sent("RQVN").size(), 1u);

    UiRecording seen = recorder_snapshot();
    // Group 7, passed as the third argument, ends at 100% in the group progress as well as on the
    // overall bar.
    EXPECT_EQ(seen.groupProgress.back(), std::make_pair(7, std::string("100%")));
    EXPECT_EQ(seen.progress.back(), 100);

    // The loader runs on: a second read-out sends READ at once.
    sim_clearWireLog();
    // 0x11DBF800 to 0x11DBFC00 is a single 0x400 step, so exactly one READ is sent with nothing
    // ahead of it.
    ASSERT_EQ(flash_readRange(0x11DBF800, 0x11DBFC00, 7, appState.writeSpeed), 0);
    std::vector<SimFrame> sent = linktest_sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "READ");
}

TEST_F(WireTest, ReadOutOfPartialStepRoundsUpAndShowsAtMostHundred) {
    putLoader();
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    // 1500 bytes round up to two 1024-byte steps, so 2048 bytes reach the file; even so, no
    // progress value may exceed 100, and the last one is exactly 100.
    ASSERT_EQ(flash_readRange(0x10040000, 0x10040000 + 1500, 0, appState.writeSpeed), 0);
    EXPECT_EQ(linktest_sent("READ").size(), 2u);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(appState.workDir) / "10040000.smg"),
              2048u);
    UiRecording seen = recorder_snapshot();
    for (int percent : seen.progress)
        EXPECT_LE(percent, 100);
    EXPECT_EQ(seen.progress.back(), 100);
}

} // namespace
