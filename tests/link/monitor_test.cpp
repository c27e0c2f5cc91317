// The device monitor against the simulated phone: status texts, claim failures, and the
// hand-over of the phone to a worker while the monitor runs.
#include "tests/link/link_fixture.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "link/commands.h"
#include "link/monitor.h"

namespace {

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string status(int part) {
    return recorder_snapshot().status[part];
}

class MonitorTest : public ::testing::Test {
  protected:
    std::thread monitor;

    void SetUp() override {
        {
            std::lock_guard<std::timed_mutex> link(appState.linkMutex);
            flash_closeHandle(true);
        }
        sim_reset();
        recorder_reset();
        linktest_setTexts();
        appState.monitorPaused = false;
        appState.monitorStop = false;
    }

    void TearDown() override {
        stop();
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        flash_closeHandle(true);
    }

    void start() {
        monitor = std::thread(monitor_run);
    }

    void stop() {
        if (!monitor.joinable())
            return;
        monitor_stop();
        monitor.join();
        appState.monitorStop = false;
    }
};

using ConnectTest = MonitorTest;

TEST_F(ConnectTest, PhonePluggedInWhileConnectingIsFoundAndClaimed) {
    sim_plug(false);
    std::thread plug([] {
        std::this_thread::sleep_for(300ms);
        sim_plug(true);
    });
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    EXPECT_TRUE(flash_connect());
    plug.join();
    EXPECT_NE(appState.deviceHandle, nullptr);
    EXPECT_GE(flash_sendCommand("RQVN", nullptr, 0, TimeoutQuery), 0);
}

TEST_F(ConnectTest, FirstOfTwoPhonesInBusOrderIsTaken) {
    // The second phone sits on a later bus and cannot be opened: taking it would fail.
    sim_setSecondPhone(true);
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    EXPECT_TRUE(flash_connect());
    EXPECT_GE(flash_sendCommand("RQVN", nullptr, 0, TimeoutQuery), 0);
    EXPECT_TRUE(recorder_snapshot().messages.empty());
}

TEST_F(ConnectTest, ClaimThatFailsOnceIsRetriedWithinTheWindow) {
    sim_failClaim(1);
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    EXPECT_TRUE(flash_connect());
    EXPECT_NE(appState.deviceHandle, nullptr);
}

TEST_F(MonitorTest, PlugShowsVersionsUnplugForgetsThePhone) {
    sim_setVersion("R374_G_0E.30.49R", "FLEX_1");
    start();
    ASSERT_TRUE(waitFor([] { return status(1) == "FW: R374_G_0E.30.49R / Flex: FLEX_1"; }));
    EXPECT_EQ(status(0), "Phone attached");
    EXPECT_TRUE(appState.phoneConnected);
    EXPECT_EQ(sim_commandCount("RQSW"), 1);

    flash_setLoaderRunning(true); // as after a read-out
    sim_plug(false);
    // Part 0 is written before part 1: wait for both.
    ASSERT_TRUE(waitFor([] { return status(0) == "No phone" && status(1).empty(); }));
    stop();
    EXPECT_FALSE(appState.phoneConnected);
    EXPECT_EQ(appState.deviceHandle, nullptr);
    EXPECT_FALSE(flash_loaderRunning());
    EXPECT_TRUE(recorder_snapshot().messages.empty());
    // Written once per change, not on every poll.
    EXPECT_EQ(recorder_snapshot().statusHistory[0],
              (std::vector<std::string>{"Phone attached", "No phone"}));
}

TEST_F(MonitorTest, VersionAnswersInStatusPartOne) {
    struct Case {
        const char* data;
        const char* shown;
    };
    const Case cases[] = {
        {"FW1:FX1", "FW: FW1 / Flex: FX1"},
        {"::FW1:FX1", "FW: FW1 / Flex: FX1"},
        {"FW1:", "FW: FW1 / Flex: "},
        {"no colon", "Unknown version"},
    };
    {
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        ASSERT_TRUE(flash_connect());
        appState.phoneConnected = true;
    }
    for (const Case& c : cases) {
        sim_setVersionText(c.data);
        EXPECT_EQ(flash_readVersion(), 1) << c.data;
        EXPECT_EQ(status(1), c.shown) << c.data;
    }
    // Empty data or no answer leave the text as it was.
    sim_setVersionText("");
    EXPECT_EQ(flash_readVersion(), 0);
    sim_setVersionText("A:B");
    sim_failNthCommand(SimFault::Silent, sim_commandCount("RQSW") + 1, "RQSW");
    EXPECT_EQ(flash_readVersion(), 0);
    EXPECT_EQ(status(1), "Unknown version");
}

TEST_F(MonitorTest, FailedVersionRequestLetsGoOfTheHandleAndIsToldOnlyOnAFreshConnection) {
    start();
    ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
    stop();
    // On a connection that has worked: the handle is given up, without a box.
    sim_failNthCommand(SimFault::FailWrite, sim_commandCount("RQSW") + 1, "RQSW");
    EXPECT_EQ(flash_readVersion(), 0);
    EXPECT_FALSE(appState.phoneConnected);
    EXPECT_EQ(appState.deviceHandle, nullptr);
    EXPECT_TRUE(recorder_snapshot().messages.empty());
    // A phone whose first command fails after every fresh opening is told once.
    int sent = sim_commandCount("RQSW");
    for (int n = 1; n <= 2; ++n)
        sim_failNthCommand(SimFault::FailWrite, sent + n, "RQSW");
    start();
    ASSERT_TRUE(waitFor([] { return !recorder_snapshot().messages.empty(); }));
    ASSERT_TRUE(waitFor([sent] { return sim_commandCount("RQSW") >= sent + 2; }));
    stop();
    UiRecording seen = recorder_snapshot();
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].text, "Send failed");
    EXPECT_EQ(seen.messages[0].caption, "Error");
}

TEST_F(MonitorTest, QuickReplugWithinOnePollIsOpenedAfresh) {
    start();
    ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
    int before = sim_commandCount("RQSW");
    {
        // Out and back in between two polls: the monitor never sees the bus empty.
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        sim_plug(false);
        sim_plug(true);
    }
    // A write on the old handle never reaches the phone; one on a new handle does.
    ASSERT_TRUE(waitFor([before] { return sim_commandCount("RQSW") > before; }));
    stop();
    EXPECT_TRUE(appState.phoneConnected);
    EXPECT_TRUE(recorder_snapshot().messages.empty());
}

TEST_F(MonitorTest, PhoneThatCannotBeClaimedIsToldOnceAndNotConnected) {
    sim_failClaim(-1);
    start();
    ASSERT_TRUE(waitFor([] { return !recorder_snapshot().messages.empty(); }));
    // Time for further passes, each of which tries again.
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(appState.phoneConnected);
    EXPECT_EQ(appState.deviceHandle, nullptr);
    UiRecording seen = recorder_snapshot();
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].text, "Phone not opened");
    EXPECT_EQ(seen.messages[0].caption, "Error");
    EXPECT_EQ(seen.status[0], "No phone");
    EXPECT_EQ(sim_commandCount("RQSW"), 0);

    // Once the phone can be claimed the next pass connects.
    sim_failClaim(0);
    ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
    ASSERT_TRUE(waitFor([] { return status(0) == "Phone attached"; }));
    EXPECT_EQ(recorder_snapshot().messages.size(), 1u);
}

TEST_F(MonitorTest, PowerDownEndsTheLoaderRunAndMonitorConnectsAgain) {
    sim_setAfterClose(SimAfterClose::Stay);
    start();
    ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
    link_takePhone();
    flash_setLoaderRunning(true);
    flash_powerDown();
    EXPECT_FALSE(flash_loaderRunning());
    EXPECT_FALSE(appState.phoneConnected);
    link_releasePhone();
    // Still on the bus: the monitor treats it as newly attached.
    ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
}

// The phone reboots after a closing command: the monitor leaves it two seconds before it
// opens it again and asks RQSW (a lower bound only: a loaded machine makes it longer).
TEST_F(MonitorTest, ClosingCommandsGiveTheRebootingPhoneTimeBeforeTheNextLook) {
    sim_setAfterClose(SimAfterClose::Stay);
    start();
    void (*restart)() = [] { flash_restart(); };
    for (void (*close)() : {restart, flash_powerDown}) {
        ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
        link_takePhone();
        sim_clearWireLog();
        close();
        link_releasePhone();
        ASSERT_TRUE(waitFor([] { return linktest_sent("RQSW").size() > 0; }));
        double closedAt = -1, askedAt = -1;
        for (const SimFrame& frame : sim_wireLog()) {
            if (frame.direction == SimDirection::In && closedAt < 0)
                closedAt = frame.timeMs;
            if (frame.direction == SimDirection::Out && frame.name == "RQSW" && askedAt < 0)
                askedAt = frame.timeMs;
        }
        ASSERT_GE(closedAt, 0);
        EXPECT_GE(askedAt - closedAt, 1900.0);
    }
}

// A worker that takes the phone again and again; it checks that the monitor side sent no
// RQSW while it owned the phone.
void takeAndQuery(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        link_takePhone();
        size_t before = linktest_sent("RQSW").size();
        EXPECT_EQ(flash_queryInfo(), 0);
        EXPECT_EQ(linktest_sent("RQSW").size(), before) << "RQSW while the worker owns the phone";
        link_releasePhone();
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 3));
    }
}

// No command may fall between another command and its answer.
void expectNoInterleaving() {
    const SimFrame* pending = nullptr;
    for (const SimFrame& frame : sim_wireLog()) {
        if (frame.direction == SimDirection::Out) {
            EXPECT_EQ(pending, nullptr)
                << frame.name << " sent before the answer to " << (pending ? pending->name : "");
            pending = &frame;
        } else if (frame.direction == SimDirection::In) {
            pending = nullptr;
        }
    }
}

TEST_F(MonitorTest, WorkerAndMonitorExchangesNeverInterleave) {
    sim_setUsbDelay(true);
    // The monitor thread itself beside a worker.
    start();
    ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
    std::thread worker(takeAndQuery, 20);
    worker.join();
    stop();
    expectNoInterleaving();
    EXPECT_EQ(sim_commandCount("RQVN"), 20);

    // The monitor's version exchange back to back, so that the two sides meet often.
    sim_clearWireLog();
    std::atomic<bool> workerDone{false};
    std::thread poller([&] {
        while (!workerDone)
            flash_readVersion();
    });
    worker = std::thread([&] {
        takeAndQuery(50);
        workerDone = true;
    });
    worker.join();
    poller.join();
    expectNoInterleaving();
    EXPECT_GT(linktest_sent("RQSW").size(), 0u);
    EXPECT_EQ(linktest_sent("RQVN").size(), 50u);
    EXPECT_TRUE(recorder_snapshot().messages.empty());
}

TEST_F(MonitorTest, CloseAtExitWaitsOnlyBoundedForABusyLink) {
    start();
    ASSERT_TRUE(waitFor([] { return appState.phoneConnected.load(); }));
    link_takePhone();
    EXPECT_EQ(link_closeAtExit(50), -1);
    EXPECT_NE(appState.deviceHandle, nullptr);
    link_releasePhone();
    stop();
    EXPECT_EQ(link_closeAtExit(50), 0);
    EXPECT_EQ(appState.deviceHandle, nullptr);
    EXPECT_FALSE(appState.phoneConnected);
}

} // namespace
