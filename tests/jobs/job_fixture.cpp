/*
 * Supplies the shared setting for the job tests: fixed slot texts, a fresh temporary root with
 * install and work folders, a loader file, and the device monitor on its own thread. SetUp resets
 * the simulator and recorder before filling appState. TearDown stops the monitor before deleting
 * the root, so no connection or folder outlives a test. The helpers turn the simulator's wire log
 * and the recorder's messages into plain strings for comparison.
 */
#include "tests/jobs/job_fixture.h"
#include "tests/support/test_bytes.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "link/monitor.h"
#include "link/transfer.h"
#include "link/transport.h"
#include "sim/sim.h"

namespace fs = std::filesystem;

// Texts whose values are filled in keep their marks, so that tests see the values.
std::string slotText(int slot) {
    // Every other slot reads "S<number>", so a test can rebuild an expected message from slot
    // numbers alone.
    switch (slot) {
    case SlotPlaceAt:
        return "%1 at %2";
    case SlotWritingImage:
        return "S" + std::to_string(slot) + " %1, %2/%3, %4 MB";
    default:
        return "S" + std::to_string(slot);
    }
}

std::string writingLine(const std::string& group, int number, int count, size_t bytes) {
    char text[128];
    // Builds the filled-in form of the writing-image slot. For example, writingLine("CG1
    // (Firmware)", 1, 2, 20000) gives "S<slot> CG1 (Firmware), 1/2, 0.0 MB", since 20000 bytes is
    // 0.02 MB and rounds to 0.0 at one decimal.
    std::snprintf(text, sizeof text, "S%d %s, %d/%d, %.1f MB", int(SlotWritingImage), group.c_str(),
                  number, count, static_cast<double>(bytes) / 1e6);
    return text;
}

void JobTest::SetUp() {
    sim_reset();
    recorder_reset();
    for (int slot = 0; slot < TextSlotCount; ++slot)
        std::snprintf(appState.texts.slots[slot], TextSlotSize, "%s", slotText(slot).c_str());
    // The steady-clock count and the test name keep the roots of different runs and tests apart;
    // remove_all clears any leftover with the same name.
    root = (fs::temp_directory_path() /
            ("vantrel-jobs-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    fs::remove_all(root);
    fs::create_directories(root + "/install");
    fs::create_directories(root + "/work");
    appState.installPath = root + "/install";
    appState.workDir = root + "/work";
    // Settings every test starts from: 8192-byte blocks, verify on, no file chosen, and a 5 s wait
    // for the phone.
    appState.writeSpeed = 8192;
    appState.verifyAfterWrite = true;
    appState.selectedFile.clear();
    appState.phoneWaitSeconds = 5;
    // A 2048-byte patterned loader written as Default.ldr, the file the update tests expect first
    // in every set.
    loader = pattern(2048, 7);
    writeFile(appState.installPath + "/Default.ldr", loader);
}

void JobTest::TearDown() {
    stopMonitor();
    fs::remove_all(root);
}

bool JobTest::startMonitor(bool expectPhone) {
    flash_init();
    appState.monitorStop = false;
    monitor = std::thread(monitor_run);
    // When no phone is expected, returns false at once and leaves the monitor running, for tests
    // that check refusals with the phone unplugged.
    if (!expectPhone)
        return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!appState.phoneConnected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return appState.phoneConnected;
}

void JobTest::stopMonitor() {
    // Returns early when no monitor thread is joinable, so TearDown can run after a test that
    // already stopped the monitor itself.
    if (!monitor.joinable())
        return;
    monitor_stop();
    monitor.join();
    // Leave no connection behind for the next test.
    std::lock_guard<std::timed_mutex> guard(appState.linkMutex);
    flash_closeHandle(true);
    appState.phoneConnected = false;
}

std::string JobTest::workPath(const std::string& name) const {
    return appState.workDir + "/" + name;
}

std::vector<uint8_t> JobTest::pattern(size_t length, uint32_t seed) {
    return testbytes_pattern(length, seed);
}

void JobTest::writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_EQ(testbytes_write(path, bytes), 0) << path;
}

std::vector<uint8_t> JobTest::readFile(const std::string& path) {
    return testbytes_read(path);
}

void JobTest::writeImageSet(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& images) {
    std::string list;
    for (const auto& [address, bytes] : images) {
        char name[32];
        // Image files are named in upper-case hex and list lines use lower case with CRLF. For
        // example, 0x13BC0000 gives the file 13BC0000.smg and the line "13bc0000".
        std::snprintf(name, sizeof name, "%08X.smg", address);
        writeFile(workPath(name), bytes);
        std::snprintf(name, sizeof name, "%08x\r\n", address);
        list += name;
    }
    writeFile(workPath("CodeGroups.dat"), std::vector<uint8_t>(list.begin(), list.end()));
}

std::vector<std::string> JobTest::sentNames() {
    std::vector<std::string> names;
    for (const SimFrame& frame : sim_wireLog())
        if (frame.direction == SimDirection::Out)
            names.push_back(frame.name);
    return names;
}

std::vector<std::string> JobTest::messageTexts(const UiRecording& recording) {
    std::vector<std::string> texts;
    for (const RecordedMessage& message : recording.messages)
        texts.push_back(message.text + "|" + message.caption);
    return texts;
}
