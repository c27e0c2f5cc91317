// A connected simulated phone, recorded window operations, and temporary folders.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "link/transfer.h"
#include "link/transport.h"
#include "sim/sim.h"
#include "tests/support/test_bytes.h"
#include "tests/support/ui_recorder.h"

// Fills the text slots with fixed English wording so tests can compare shown messages as plain
// strings. The answer slot keeps a %1 marker, which the refusal messages show replaced by the
// phone's answer.
inline void linktest_setTexts() {
    static const std::pair<TextSlot, const char*> texts[] = {
        {SlotNoPhone, "No phone"},
        {SlotPhoneAttached, "Phone attached"},
        {SlotLoaderStarted, "Loader started"},
        {SlotErrorCaption, "Error"},
        {SlotSendFailed, "Send failed"},
        {SlotImageOpen, "Cannot open"},
        {SlotQueryFailed, "Query failed"},
        {SlotEraseAddr, "Erase address failed"},
        {SlotEraseMap, "Map failed"},
        {SlotLoaderRange, "RQRC failed"},
        {SlotLoaderJump, "JUMP failed"},
        {SlotNoVersion, "Unknown version"},
        {SlotUsbMissing, "USB missing"},
        {SlotPhoneNotOpened, "Phone not opened"},
        {SlotImageCreate, "Cannot create"},
        {SlotBadBlockSize, "Bad block size"},
        {SlotNoAnswer, "No answer"},
        {SlotRefused, "Refused"},
        {SlotAnswered, "answer \"%1\""},
    };
    // snprintf bounds each copy to TextSlotSize and always terminates it.
    for (const auto& [slot, text] : texts)
        std::snprintf(appState.texts.slots[slot], TextSlotSize, "%s", text);
}

// Commands the program sent, in order.
inline std::vector<SimFrame> linktest_sent(const std::string& name = "") {
    std::vector<SimFrame> frames;
    // An empty name keeps every outgoing frame; answers (In frames) are never included.
    for (const SimFrame& frame : sim_wireLog())
        if (frame.direction == SimDirection::Out && (name.empty() || frame.name == name))
            frames.push_back(frame);
    return frames;
}

inline std::string linktest_text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class LinkTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;

    void SetUp() override {
        // The simulator and recorder are reset first, so no frames, faults or messages carry over
        // from the previous test.
        sim_reset();
        recorder_reset();
        linktest_setTexts();
        // The random seed plus the test name gives each test its own folder, and remove_all clears
        // anything an aborted earlier run left there.
        dir = std::filesystem::temp_directory_path() /
              ("vantrel-link-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "install");
        std::filesystem::create_directories(dir / "work");
        appState.installPath = (dir / "install").string();
        appState.workDir = (dir / "work").string();
        // 8192 is the default block size; tests that need another one set writeSpeed themselves.
        appState.writeSpeed = 8192;
        appState.monitorPaused = false;
        appState.monitorStop = false;
        flash_setLoaderRunning(false);
        flash_init();
        // The flash_ calls expect the link mutex held. The guard releases it when SetUp returns,
        // including when the ASSERT below returns early.
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        ASSERT_TRUE(flash_connect());
        appState.phoneConnected = true;
        // Clearing after connecting keeps the connect traffic out of each test's wire log.
        sim_clearWireLog();
    }

    void TearDown() override {
        {
            std::lock_guard<std::timed_mutex> link(appState.linkMutex);
            flash_closeHandle(true);
        }
        std::filesystem::remove_all(dir);
    }

    // A RAM loader image of the given size in the installation folder.
    std::string putLoader(size_t size = 4096) {
        auto path = dir / "install" / "Default.ldr";
        testbytes_write(path.string(), testbytes_counting(size));
        return path.string();
    }

    std::vector<std::string> messageTexts() {
        // Collects only message texts, not captions, so tests compare against lists of strings.
        std::vector<std::string> texts;
        for (const RecordedMessage& message : recorder_snapshot().messages)
            texts.push_back(message.text);
        return texts;
    }
};
