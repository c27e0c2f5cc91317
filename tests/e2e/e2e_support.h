// Runs the vantrel program against the simulated phone and reads what it left behind.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"

struct RunResult {
    int exitCode = -1; // -1 when the program did not end normally
    std::string out;
    std::string err;
};

struct WireFrame {
    std::string direction; // ">>" to the phone, "<<" from it, "--" an event
    std::string name;
    std::string argument; // as logged: text, or "hex:.."
};

class E2eTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // vantrel with --install-dir, --work-dir and --language in front of args, and
    // simulator directives (';'-separated) in VANTREL_SIM_SET.
    RunResult run(const std::vector<std::string>& args, const std::string& simSet = "",
                  int timeoutSeconds = 300);
    // Starts vantrel in the background; waitOutput then waits for text on its stdout.
    void startBackground(const std::vector<std::string>& args, const std::string& simSet);
    // When after is given, text must follow its first appearance.
    bool waitOutput(const std::string& text, int timeoutMs, const std::string& after = "");
    // SIGINT to the background program, then its result.
    RunResult interruptBackground();
    // vantrel on a pseudo-terminal of this many columns; everything it wrote is in out.
    RunResult runOnTerminal(const std::vector<std::string>& args, const std::string& simSet,
                            int columns, int timeoutSeconds = 120);

    // The phone's memory as the state file holds it (between runs), and seeding it.
    std::vector<uint8_t> phoneMemory(uint32_t address, size_t length);
    void seedPhone(uint32_t address, const std::vector<uint8_t>& bytes);
    std::vector<WireFrame> wire();
    int sentCount(const std::string& name);

    static std::vector<uint8_t> pattern(size_t length, uint32_t seed);
    static void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
    static std::vector<uint8_t> readFile(const std::string& path);
    const char* text(int slot) const {
        return texts.slots[slot];
    }

    std::string root, installDir, workDir, statePath, logPath;
    // Put in front of every run's arguments: --install-dir, --work-dir and --language
    // unless a test clears it. Further NAME=value entries for the environment.
    bool commonOptions = true;
    std::vector<std::string> extraEnvironment;
    std::vector<uint8_t> loader;
    TextTable texts{};

  private:
    std::vector<std::string> environment(const std::string& simSet) const;
    int backgroundPid = -1;
    std::string backgroundOut, backgroundErr;
};

// S-records of a binary image at an address, made by objcopy.
std::string e2e_srecords(const std::string& binaryPath, uint32_t address);
