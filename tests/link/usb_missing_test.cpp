// Without a USB library the monitor shows "no phone" and tells the user once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/app_state.h"
#include "link/monitor.h"
#include "tests/support/ui_recorder.h"

namespace {

TEST(UsbMissing, NoPhoneShownAndUserToldOnce) {
    std::strcpy(appState.texts.slots[SlotNoPhone], "No phone");
    std::strcpy(appState.texts.slots[SlotErrorCaption], "Error");
    std::strcpy(appState.texts.slots[SlotUsbMissing], "USB library missing");
    recorder_reset();
    appState.monitorStop = false;
    std::thread monitor(monitor_run);
    // Long enough for several polls, were the monitor polling.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    monitor_stop();
    monitor.join();
    appState.monitorStop = false;

    UiRecording seen = recorder_snapshot();
    EXPECT_EQ(seen.status[0], "No phone");
    EXPECT_EQ(seen.status[1], "");
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].text, "USB library missing");
    EXPECT_EQ(seen.messages[0].caption, "Error");
    EXPECT_EQ(seen.messages[0].kind, MessageError);
    EXPECT_FALSE(appState.phoneConnected);
}

} // namespace
