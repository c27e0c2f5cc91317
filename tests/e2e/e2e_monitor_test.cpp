#include "tests/e2e/e2e_support.h"

#include <chrono>
#include <thread>

namespace {

class E2eMonitor : public E2eTest {};

TEST_F(E2eMonitor, ShowsPlugVersionsAndUnplug) {
    startBackground(
        {"monitor"},
        "attached no;plug-at 400;firmware R373_G_0E.30.49R;flex FLEX_ROW;unplug-at 2600");
    ASSERT_TRUE(waitOutput(text(SlotNoPhone), 5000));
    ASSERT_TRUE(waitOutput(text(SlotPhoneAttached), 5000));
    ASSERT_TRUE(waitOutput("FW: R373_G_0E.30.49R / Flex: FLEX_ROW", 5000));
    // After the unplug the no-phone text comes back.
    EXPECT_TRUE(waitOutput(text(SlotNoPhone), 5000, text(SlotPhoneAttached)));
    RunResult result = interruptBackground();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(E2eMonitor, QuickReplugIsOpenedAfreshAndAnswersAgain) {
    startBackground({"monitor"}, "unplug-at 2500;plug-at 3000");
    ASSERT_TRUE(waitOutput("FW: ", 5000));
    // Both plug events fall between two polls; RQSW must reach the phone after them.
    bool answered = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        bool plugged = false;
        for (const WireFrame& frame : wire()) {
            plugged = plugged || (frame.direction == "--" && frame.name == "plugged");
            answered = answered || (plugged && frame.direction == "<<" && frame.name == "RQSW");
        }
    }
    RunResult result = interruptBackground();
    EXPECT_TRUE(answered);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(E2eMonitor, VersionWithoutColonShowsTheUnknownText) {
    startBackground({"monitor"}, "version JUSTTEXT");
    EXPECT_TRUE(waitOutput(text(SlotNoVersion), 5000));
    EXPECT_EQ(interruptBackground().exitCode, 0);
}

} // namespace
