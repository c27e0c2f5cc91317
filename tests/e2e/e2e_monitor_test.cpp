/*
 * Runs the monitor command against simulator scripts and reads its background standard output for
 * the text of each phone state. Each test stops it with an interrupt and expects exit code 0.
 */
#include "tests/e2e/e2e_support.h"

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
    // interruptBackground sends the signal and reaps the program, so exit code 0 here means an
    // interrupt ends monitor normally.
    RunResult result = interruptBackground();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
}

TEST_F(E2eMonitor, VersionWithoutColonShowsTheUnknownText) {
    startBackground({"monitor"}, "version JUSTTEXT");
    EXPECT_TRUE(waitOutput(text(SlotNoVersion), 5000));
    EXPECT_EQ(interruptBackground().exitCode, 0);
}

} // namespace
