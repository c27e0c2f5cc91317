// A job test's world: texts "S<slot>", temporary install and work folders, the simulated
// phone linked in, the recorder as the window, and the device monitor running.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui_recorder.h"

class JobTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the monitor and waits until it has connected the phone (false: no phone).
    bool startMonitor(bool expectPhone = true);
    void stopMonitor();

    std::string workPath(const std::string& name) const;
    // Deterministic bytes that differ from erased memory.
    static std::vector<uint8_t> pattern(size_t length, uint32_t seed);
    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> readFile(const std::string& path);
    // An image set in the work folder: the loader, then the groups, with their list.
    void writeImageSet(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& images);
    // Commands sent to the phone, in order.
    static std::vector<std::string> sentNames();
    static std::vector<std::string> messageTexts(const UiRecording& recording);

    std::string root;
    std::thread monitor;
    std::vector<uint8_t> loader;
};

std::string slotText(int slot);
// The log line of an image whose writing begins, in the fixture's words.
std::string writingLine(const std::string& group, int number, int count, size_t bytes);
