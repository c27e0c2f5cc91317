// The phone on the bus: plugging, scripted faults, closing commands, timing, the wire log.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "sim/sim.h"
#include "tests/sim/sim_support.h"

namespace {

// Counts every device the scan lists, not only phones, so a test can compare totals before and
// after a plug change without knowing how many other devices the bus shows.
int devicesOnBus() {
    // Both scans run before the walk so that usb_get_busses reflects the current plug state rather
    // than the state at an earlier scan.
    usb_find_busses();
    usb_find_devices();
    int count = 0;
    for (struct usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
            count++;
        }
    }
    return count;
}

TEST(SimBus, PlugAndUnplugChangeWhatTheScanShows) {
    sim_reset();
    EXPECT_NE(findPhone(), nullptr);
    // Taken while the phone is attached, so the unplugged total must be exactly one less.
    int withPhone = devicesOnBus();
    usb_dev_handle* h = openPhone();
    ASSERT_NE(h, nullptr);

    sim_plug(false);
    EXPECT_EQ(findPhone(), nullptr);
    EXPECT_EQ(devicesOnBus(), withPhone - 1); // the hubs stay
    // The old handle is dead for good, even once the phone is back.
    EXPECT_LT(usb_bulk_write(h, 0x01, "\x02RQVN\x03", 6, 100), 0);
    sim_plug(true);
    EXPECT_NE(findPhone(), nullptr);
    EXPECT_LT(usb_bulk_write(h, 0x01, "\x02RQVN\x03", 6, 100), 0);
    // The first close of a handle whose phone went away still returns 0, so a handle orphaned by
    // an unplug is released normally.
    EXPECT_EQ(usb_close(h), 0);
    EXPECT_LT(usb_close(h), 0); // a second close is caught
}

TEST(SimBus, ScenarioPlugsAndUnplugsOnTimeAndOnCommand) {
    sim_reset();
    // Directives may sit on separate lines with trailing # comments; plug-at 30 attaches the phone
    // some 30 ms after the script is set, and the 40 ms sleep below leaves 10 ms of slack.
    ASSERT_EQ(sim_setScenario("attached no\nplug-at 30  # comment"), 0);
    EXPECT_EQ(findPhone(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_NE(findPhone(), nullptr);

    sim_reset();
    // Semicolons also separate directives; the count in unplug-after is of RQSW commands only, so
    // the RQVN in between does not advance it, and replug 0 brings the phone back with no delay.
    ASSERT_EQ(sim_setScenario("unplug-after 2 RQSW; replug 0"), 0);
    usb_dev_handle* h = openPhone();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(answerName(roundTrip(h, frame("RQSW"))), "RQSW");
    EXPECT_EQ(answerName(roundTrip(h, frame("RQVN"))), "RQVN");
    // The second RQSW is received, then the phone is gone before it can answer.
    EXPECT_TRUE(roundTrip(h, frame("RQSW")).empty());
    // sim_commandCount counts commands received, including the one that never got its answer.
    EXPECT_EQ(sim_commandCount("RQSW"), 2);
    // Plugged in again at once, as a new device the old handle cannot reach.
    EXPECT_NE(findPhone(), nullptr);
    EXPECT_TRUE(roundTrip(h, frame("RQVN")).empty());
    usb_close(h);

    // A malformed argument and an unknown directive are both rejected with -1.
    for (const char* bad :
         {"plug-at soon", "silent 0", "short 1 READ", "after-close later", "fly away"}) {
        EXPECT_EQ(sim_setScenario(bad), -1) << bad;
    }
}

TEST(SimBus, ScriptedFaultsStrikeTheNthCommand) {
    sim_reset();
    // Trace: RQSN is command 1 of any name and RQSN 1, so it is answered; RQVN is command 2, so it
    // is silent; the next RQSN is RQSN 2, so its write fails; the first RQSW is RQSW 1, so its
    // answer is shortened.
    sim_failNthCommand(SimFault::Silent, 2);            // second command of any name
    sim_failNthCommand(SimFault::FailWrite, 2, "RQSN"); // second RQSN
    // The trailing 3 keeps 3 data bytes of the struck answer, which is why the first RQSW below
    // returns ABC out of ABCDEF:XYZ.
    sim_failNthCommand(SimFault::ShortAnswer, 1, "RQSW", 3);
    usb_dev_handle* h = openPhone();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(roundTrip(h, frame("RQSN")).empty());
    Bytes rqvn = frame("RQVN");
    // Written by hand rather than through roundTrip so the write and the read can be checked
    // apart: the silent fault accepts the command and then never answers.
    EXPECT_EQ(
        usb_bulk_write(h, 0x01, reinterpret_cast<const char*>(rqvn.data()), int(rqvn.size()), 100),
        int(rqvn.size()));
    char buffer[64];
    EXPECT_LT(usb_bulk_read(h, 0x82, buffer, sizeof buffer, 100), 0); // silent
    Bytes rqsn = frame("RQSN");
    EXPECT_LT(
        usb_bulk_write(h, 0x01, reinterpret_cast<const char*>(rqsn.data()), int(rqsn.size()), 100),
        0);
    // The refused write left no pending answer, so this read also fails.
    EXPECT_LT(usb_bulk_read(h, 0x82, buffer, sizeof buffer, 100), 0); // nothing was sent
    // The two parts come back in the RQSW answer joined by a colon.
    sim_setVersion("ABCDEF", "XYZ");
    EXPECT_EQ(answerData(roundTrip(h, frame("RQSW"))), text("ABC"));
    EXPECT_EQ(answerData(roundTrip(h, frame("RQSW"))), text("ABCDEF:XYZ"));
    usb_close(h);
}

TEST(SimBus, ClaimFailsAsScripted) {
    sim_reset();
    // The scripted claim failure strikes only once, so the second openPhone succeeds; fail-claim
    // always makes every later claim fail.
    sim_failClaim(1);
    EXPECT_EQ(openPhone(), nullptr);
    usb_dev_handle* h = openPhone();
    ASSERT_NE(h, nullptr);
    usb_close(h);
    sim_setScenario("fail-claim always");
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(openPhone(), nullptr);
    }
}

TEST(SimBus, UnclaimedOrWrongEndpointIsRefused) {
    sim_reset();
    usb_dev_handle* h = usb_open(findPhone());
    ASSERT_NE(h, nullptr);
    // A write before the interface is claimed is refused even on the right endpoint.
    EXPECT_LT(usb_bulk_write(h, 0x01, "\x02RQVN\x03", 6, 100), 0);
    ASSERT_EQ(usb_claim_interface(h, 0), 0);
    // On a claimed handle only endpoint 0x01 takes writes.
    EXPECT_LT(usb_bulk_write(h, 0x02, "\x02RQVN\x03", 6, 100), 0);
    EXPECT_EQ(usb_bulk_write(h, 0x01, "\x02RQVN\x03", 6, 100), 6);
    char small[4];
    EXPECT_LT(usb_bulk_read(h, 0x82, small, sizeof small, 100), 0); // answer does not fit
    // Interface 1 and configuration 2 are refused even on an open, claimed handle.
    EXPECT_LT(usb_claim_interface(h, 1), 0);
    EXPECT_LT(usb_set_configuration(h, 2), 0);
    usb_close(h);
}

TEST(SimBus, ClosingCommandsAreAnsweredThenThePhoneLeaves) {
    for (const char* name : {"RESTART", "POWER_DOWN"}) {
        SCOPED_TRACE(name);
        sim_reset();
        usb_dev_handle* h = openPhone();
        ASSERT_NE(h, nullptr);
        // Puts the phone in its RAM loader, where the closing commands are sent.
        startLoader(h);
        EXPECT_EQ(answerName(roundTrip(h, frame(name))), name);
        // The answer arrives first and only then does the phone leave the scan, which is why the
        // release below fails on the old handle while the close still succeeds.
        EXPECT_EQ(findPhone(), nullptr);
        EXPECT_LT(usb_release_interface(h, 0), 0);
        EXPECT_EQ(usb_close(h), 0);
    }
    // Configured to come back: a new device in its boot loader, after the given time.
    sim_reset();
    // The phone returns 20 ms after the closing command as a new device; the 30 ms sleep leaves
    // slack. POWER_DOWN is sent here straight from the boot loader, without startLoader.
    ASSERT_EQ(sim_setScenario("after-close replug 20"), 0);
    usb_dev_handle* gone = openPhone();
    ASSERT_NE(gone, nullptr);
    EXPECT_EQ(answerName(roundTrip(gone, frame("POWER_DOWN"))), "POWER_DOWN");
    EXPECT_EQ(findPhone(), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_NE(findPhone(), nullptr);
    EXPECT_EQ(sim_mode(), SimMode::BootLoader);
    usb_close(gone);
    // Configured to stay: the phone is back in its boot loader on the same handle.
    sim_reset();
    // With Stay the phone never leaves the bus: it drops from its RAM loader back to the boot
    // loader and keeps answering on the same handle.
    sim_setAfterClose(SimAfterClose::Stay);
    usb_dev_handle* h = openPhone();
    ASSERT_NE(h, nullptr);
    startLoader(h);
    EXPECT_EQ(answerName(roundTrip(h, frame("RESTART"))), "RESTART");
    EXPECT_NE(findPhone(), nullptr);
    EXPECT_EQ(sim_mode(), SimMode::BootLoader);
    EXPECT_EQ(answerName(roundTrip(h, frame("RQVN"))), "RQVN");
    usb_close(h);
}

TEST(SimBus, TwoPhonesAreListedInBusOrder) {
    sim_reset();
    // The walk below collects the bus name of every device carrying the phone's vendor and product
    // IDs.
    sim_setSecondPhone(true);
    usb_find_busses();
    usb_find_devices();
    std::vector<std::string> phones;
    for (struct usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
            if (dev->descriptor.idVendor == 0x22B8 && dev->descriptor.idProduct == 0x1801) {
                phones.push_back(bus->dirname);
            }
        }
    }
    // Bus 001 is listed before bus 002, so the two phones come out in that order.
    EXPECT_EQ(phones, (std::vector<std::string>{"001", "002"}));
    EXPECT_NE(openPhone(), nullptr); // the first one answers
}

TEST(SimTiming, FullSpeedCostOfTransfersAndExchanges) {
    struct Case {
        size_t bytes;
        int ms;
    } transfers[] = {{0, 1}, {1, 1}, {64 * 19, 1}, {64 * 19 + 1, 2}, {8201, 7}, {10240, 9}};
    for (const Case& c : transfers) {
        EXPECT_EQ(sim_transferCostMs(c.bytes), c.ms) << c.bytes;
    }
    // ADDR + BIN of an 8192-byte block, each with its answer: 10 ms.
    size_t addr = frame("ADDR", addressArgument(0x10040000)).size();
    size_t addrAnswer = frame("ADDR", text("10040000")).size();
    size_t bin = frame("BIN", dataBlock(Bytes(8192))).size();
    size_t binAnswer = frame("BIN").size();
    // The 10 ms adds up as 1 ms each for the 17- and 15-byte ADDR frames, 7 ms for the 8201-byte
    // BIN frame and 1 ms for its 5-byte answer.
    EXPECT_EQ(sim_exchangeCostMs(addr, addrAnswer) + sim_exchangeCostMs(bin, binAnswer), 10);
    // READ and its 1024-byte answer: 2 ms.
    Bytes readAnswer(2 + 1024);
    // Here 1 ms is for the 20-byte READ frame and 1 ms for its 1033-byte answer, which stays under
    // 1216 bytes.
    EXPECT_EQ(sim_exchangeCostMs(frame("READ", text("10040000,0400")).size(),
                                 frame("READ", readAnswer).size()),
              2);
}

TEST(SimWireLog, RecordsEveryFrameBothWaysAndTheEvents) {
    auto path = tempPath("vantrel-sim-wire");
    sim_reset();
    // The same frames are also kept in memory, where sim_wireLog returns them.
    ASSERT_EQ(sim_setWireLogFile(path.string()), 0);
    usb_dev_handle* h = openPhone();
    ASSERT_NE(h, nullptr);
    roundTrip(h, frame("ADDR", addressArgument(0x08000000)));
    roundTrip(h, frame("BIN", dataBlock(Bytes(8, 0x02))));
    sim_plug(false);
    std::vector<SimFrame> log = sim_wireLog();
    // The five entries are ADDR out, its answer in, BIN out, its answer in, and the unplug event.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].direction, SimDirection::Out);
    EXPECT_EQ(log[0].name, "ADDR");
    EXPECT_EQ(log[0].argument, addressArgument(0x08000000));
    // 17 bytes is STX, the four name bytes, RS, the ten argument bytes and ETX.
    EXPECT_EQ(log[0].length, 17u);
    EXPECT_EQ(log[1].direction, SimDirection::In);
    EXPECT_EQ(log[2].argument, dataBlock(Bytes(8, 0x02)));
    EXPECT_EQ(log[3].name, "BIN");
    EXPECT_EQ(log[4].direction, SimDirection::Event);
    EXPECT_EQ(log[4].name, "unplugged");
    EXPECT_LE(log[0].timeMs, log[4].timeMs);
    usb_close(h);
    sim_setWireLogFile("");

    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
    }
    ASSERT_EQ(lines.size(), 5u);
    // The address argument is logged as quoted text, while the BIN argument is logged as hex
    // beginning with its two length bytes 00 08 and its first data byte.
    EXPECT_NE(lines[0].find(">> ADDR 17 \"0800000088\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find(">> BIN 17 hex:00 08 02"), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("<< BIN 5"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("-- unplugged"), std::string::npos) << lines[4];
    std::filesystem::remove(path);
}

TEST(SimBus, ScansFromAnotherThreadLeaveExchangesIntact) {
    sim_reset();
    usb_dev_handle* h = openPhone();
    ASSERT_NE(h, nullptr);
    std::atomic<int> found{0};
    // Scans on this thread run while the main thread exchanges; each of the 300 scans must find
    // the phone and each of the 300 RQSW must be answered and counted.
    std::thread scanner([&] {
        for (int i = 0; i < 300; i++) {
            found += findPhone() != nullptr;
        }
    });
    int answered = 0;
    for (int i = 0; i < 300; i++) {
        answered += answerName(roundTrip(h, frame("RQSW"))) == "RQSW";
    }
    scanner.join();
    EXPECT_EQ(answered, 300);
    EXPECT_EQ(found, 300);
    EXPECT_EQ(sim_commandCount("RQSW"), 300);
    usb_close(h);
}

// An answer that fills its last 64-byte packet is whole only with the empty packet after
// it; without one the host's read waits out its time-out and the answer is lost.
TEST(SimBus, AnswerThatFillsItsLastPacketNeedsTheEmptyPacket) {
    // 1 STX plus 4 name bytes plus 1 RS plus 57 data bytes plus 1 ETX make exactly 64.
    std::string version = "R01:" + std::string(53, 'F'); // RQSW answer of 64 bytes
    for (bool zlp : {true, false}) {
        sim_reset();
        // The second pass adds zlp off, so no empty packet follows the full one.
        ASSERT_EQ(sim_setScenario("version " + version + (zlp ? "" : "; zlp off")), 0);
        usb_dev_handle* h = openPhone();
        ASSERT_NE(h, nullptr);
        Bytes answer = roundTrip(h, frame("RQSW"));
        if (zlp) {
            EXPECT_EQ(answer.size(), 64u);
            EXPECT_EQ(answerData(answer), text(version));
        } else {
            EXPECT_TRUE(answer.empty());
        }
        // Answers of other lengths are not touched, and the lost one does not linger.
        EXPECT_EQ(answerName(roundTrip(h, frame("RQVN"))), "RQVN");
        usb_close(h);
    }
    // An unrecognised zlp setting makes the whole scenario fail with -1.
    EXPECT_EQ(sim_setScenario("zlp maybe"), -1);
}

} // namespace
