// The phone's answers: framing, check bytes, memory, loader states, the state file.
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "sim/sim.h"
#include "superfile/catalogue.h"
#include "tests/sim/sim_support.h"

namespace {

// Each test starts from sim_reset with a handle from openPhone, which also claims the interface;
// TearDown closes it unless a test closed it itself and set h to nullptr.
class SimPhone : public ::testing::Test {
  protected:
    void SetUp() override {
        sim_reset();
        h = openPhone();
        ASSERT_NE(h, nullptr);
    }
    void TearDown() override {
        if (h != nullptr) {
            usb_close(h);
        }
    }
    usb_dev_handle* h = nullptr;
};

// Each READ asks for 0x0400 = 1024 bytes at eight upper-case hex digits of address; the 14-byte
// buffer holds those 13 characters and the terminating NUL.
Bytes readAt(usb_dev_handle* h, uint32_t address) {
    char arg[14];
    snprintf(arg, sizeof arg, "%08X,0400", unsigned(address));
    return roundTrip(h, frame("READ", text(arg)));
}

TEST_F(SimPhone, AddrBinWritesWhatReadReturnsAfterTwoLeadingBytes) {
    startLoader(h);
    ASSERT_EQ(sim_mode(), SimMode::RamLoader);
    Bytes data(1024);
    // i * 7 + 3 cut to a byte varies from byte to byte, so a misplaced or shifted block shows up
    // in the comparison.
    for (size_t i = 0; i < data.size(); i++) {
        data[i] = uint8_t(i * 7 + 3);
    }
    data[10] = 0x03; // frame bytes inside the data must not confuse anyone
    data[11] = 0x1E;
    // Two blocks, the second at its own ADDR.
    Bytes first(data.begin(), data.begin() + 600), second(data.begin() + 600, data.end());
    EXPECT_EQ(answerName(roundTrip(h, frame("ADDR", addressArgument(0x11DBF800)))), "ADDR");
    EXPECT_EQ(answerName(roundTrip(h, frame("BIN", dataBlock(first)))), "BIN");
    EXPECT_EQ(answerName(roundTrip(h, frame("ADDR", addressArgument(0x11DBF800 + 600)))), "ADDR");
    EXPECT_EQ(answerName(roundTrip(h, frame("BIN", dataBlock(second)))), "BIN");

    Bytes answer = readAt(h, 0x11DBF800);
    // 1 STX plus 4 for READ plus 1 RS plus 2 leading bytes plus 1024 data bytes plus 1 ETX is
    // 1033.
    ASSERT_EQ(answer.size(), 1u + 4 + 1 + 2 + 1024 + 1);
    EXPECT_EQ(answerName(answer), "READ");
    Bytes got = answerData(answer);
    // The two leading bytes 0x04 0x00 give the length 1024 high byte first.
    EXPECT_EQ(got[0], 0x04);
    EXPECT_EQ(got[1], 0x00);
    EXPECT_EQ(Bytes(got.begin() + 2, got.end()), data);
    EXPECT_EQ(sim_memory(0x11DBF800, 1024), data);
    // Memory nobody wrote reads erased.
    Bytes erased{0x04, 0x00};
    erased.resize(1026, 0xFF);
    EXPECT_EQ(answerData(readAt(h, 0x13F7FC00)), erased);
}

TEST_F(SimPhone, RefusedFramesGetAnErrorAnswerAndWriteNothing) {
    startLoader(h);
    const uint32_t at = 0x10040000;
    Bytes good = dataBlock(Bytes(16, 0x11));
    Bytes badCheck = good;
    // Flipping the lowest bit of the last byte is expected to be caught as a check-byte error.
    badCheck.back() ^= 0x01;
    Bytes badLength = good;
    badLength[1] = 17; // says 17 data bytes, carries 16
    Bytes badAddress = addressArgument(at);
    // Index 9 is the last of the ten argument characters; picking the other digit guarantees that
    // it changes.
    badAddress[9] = badAddress[9] == '0' ? '1' : '0';
    Bytes noEtx = frame("ADDR", addressArgument(at));
    noEtx.pop_back();
    struct Case {
        const char* what;
        Bytes addr;
        Bytes bin;
        const char* reason;
    } cases[] = {
        {"BIN check byte", frame("ADDR", addressArgument(at)), frame("BIN", badCheck), "BINCHK"},
        {"BIN length", frame("ADDR", addressArgument(at)), frame("BIN", badLength), "LENGTH"},
        {"ADDR check byte", frame("ADDR", badAddress), {}, "ADDRCHK"},
        {"lower-case hex", frame("ADDR", text("1004abcd00")), {}, "ARG"},
        {"no ETX", noEtx, {}, "FRAME"},
        {"RS without argument", Bytes{0x02, 'A', 'D', 'D', 'R', 0x1E, 0x03}, {}, "FRAME"},
        {"unknown command", frame("WRITE", addressArgument(at)), {}, "UNKNOWN"},
        {"argument to RQVN", frame("RQVN", text("X")), {}, "ARG"},
        {"outside memory", frame("ADDR", addressArgument(0x13F80000)), {}, "RANGE"},
        {"block past the end", frame("ADDR", addressArgument(0x13F7FFF8)),
         frame("BIN", dataBlock(Bytes(16, 0x11))), "RANGE"},
        {"frame over 10240 bytes", frame("ADDR", addressArgument(at)),
         frame("BIN", dataBlock(Bytes(10236, 0x11))), "FRAME"},
    };
    // Cases that carry a BIN need their ADDR accepted first, so the ERR must come from the BIN
    // itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes answer = roundTrip(h, c.addr);
        if (!c.bin.empty()) {
            ASSERT_EQ(answerName(answer), "ADDR");
            answer = roundTrip(h, c.bin);
        }
        EXPECT_EQ(answerName(answer), "ERR");
        EXPECT_EQ(answerData(answer), text(c.reason));
        // Every case aims at the same 16 bytes, which must still read erased after each refusal.
        EXPECT_EQ(sim_memory(at, 16), Bytes(16, 0xFF));
    }
    // The same block with a good check byte lands.
    roundTrip(h, frame("ADDR", addressArgument(at)));
    EXPECT_EQ(answerName(roundTrip(h, frame("BIN", good))), "BIN");
    EXPECT_EQ(sim_memory(at, 16), Bytes(16, 0x11));
}

TEST_F(SimPhone, EraseWithTheMapErasesItsRangesAndTheGroupsItLeavesOut) {
    startLoader(h);
    // Saved so the check after the erase can show that the loader's region is left alone.
    Bytes loaderBytes = sim_memory(0x08000000, 32);
    // Spots in every kind of range: the map's own (CG1, CG5, CG3 and CG7, which only the
    // map names), the groups the map leaves out (CG2, CG8), and the last byte of CG8.
    const uint32_t spots[] = {0x10040000, 0x118DA4C0, 0x1190C4C8, 0x1000F000, 0x1002FFF0,
                              0x11DC0000, 0x138BFFF0, 0x13F40000, 0x13F7FFF0};
    for (uint32_t spot : spots) {
        ASSERT_EQ(sim_setMemory(spot, Bytes(16, 0x5A)), 0) << std::hex << spot;
    }
    // 0x80 is the single argument byte this test always sends with ERASE.
    EXPECT_EQ(answerName(roundTrip(h, frame("ERASE", Bytes{0x80}))), "ERASE");
    // ERASE alone has not erased yet: the map says where.
    EXPECT_EQ(sim_memory(0x10040000, 16), Bytes(16, 0x5A));
    roundTrip(h, frame("ADDR", addressArgument(0x10040000)));
    Bytes map(CodeGroupMapBlock, CodeGroupMapBlock + CodeGroupMapBlockSize);
    EXPECT_EQ(answerName(roundTrip(h, frame("BIN", map))), "BIN");
    for (uint32_t spot : spots) {
        EXPECT_EQ(sim_memory(spot, 16), Bytes(16, 0xFF)) << std::hex << spot;
    }
    EXPECT_EQ(sim_memory(0x08000000, 32), loaderBytes);
    // The map-only ranges are memory to write; the hole between CG7 and CG0 is not.
    for (uint32_t at : {0x1000F000u, 0x10010000u, 0x1002FFF0u}) {
        EXPECT_EQ(answerName(roundTrip(h, frame("ADDR", addressArgument(at)))), "ADDR");
        EXPECT_EQ(answerName(roundTrip(h, frame("BIN", dataBlock(Bytes(16, 0x33))))), "BIN");
        EXPECT_EQ(sim_memory(at, 16), Bytes(16, 0x33)) << std::hex << at;
    }
    // One byte before 0x1000F000 and the first byte at 0x10030000 both lie outside, so the
    // writable range ends at 0x1002FFFF.
    EXPECT_EQ(answerData(roundTrip(h, frame("ADDR", addressArgument(0x10030000)))), text("RANGE"));
    EXPECT_EQ(answerData(roundTrip(h, frame("ADDR", addressArgument(0x1000EFFF)))), text("RANGE"));
    roundTrip(h, frame("ADDR", addressArgument(0x1002FFF8)));
    // 16 bytes from 0x1002FFF8 would run 8 bytes past that end, so the whole block is refused.
    EXPECT_EQ(answerData(roundTrip(h, frame("BIN", dataBlock(Bytes(16, 0x11))))), text("RANGE"));
}

TEST_F(SimPhone, BootLoaderRefusesWhatOnlyTheRamLoaderDoes) {
    EXPECT_EQ(answerData(readAt(h, 0x10040000)), text("STATE"));
    EXPECT_EQ(answerData(roundTrip(h, frame("ERASE", Bytes{0x80}))), text("STATE"));
    // The boot loader writes only the loader's region.
    EXPECT_EQ(answerData(roundTrip(h, frame("ADDR", addressArgument(0x10040000)))), text("RANGE"));
    // A JUMP before any upload, or not to the upload + 0x10, starts nothing.
    EXPECT_EQ(answerData(roundTrip(h, frame("JUMP", addressArgument(0x08000010)))), text("STATE"));
    roundTrip(h, frame("ADDR", addressArgument(0x08000000)));
    roundTrip(h, frame("BIN", dataBlock(Bytes(32, 1))));
    // The upload was at 0x08000000, so only a JUMP to 0x08000010 starts the RAM loader.
    EXPECT_EQ(answerData(roundTrip(h, frame("JUMP", addressArgument(0x08000000)))), text("STATE"));
    EXPECT_EQ(sim_mode(), SimMode::BootLoader);
    EXPECT_EQ(answerName(roundTrip(h, frame("JUMP", addressArgument(0x08000010)))), "JUMP");
    EXPECT_EQ(sim_mode(), SimMode::RamLoader);
}

TEST_F(SimPhone, MapAfterEraseIsKeptNotWritten) {
    startLoader(h);
    EXPECT_EQ(answerName(roundTrip(h, frame("ERASE", Bytes{0x80}))), "ERASE");
    // After ERASE the next BIN is held as the map: sim_lastMap returns the whole block as sent,
    // and the target memory stays erased.
    Bytes map = dataBlock(Bytes(192, 0x42));
    roundTrip(h, frame("ADDR", addressArgument(0x10040000)));
    EXPECT_EQ(answerName(roundTrip(h, frame("BIN", map))), "BIN");
    EXPECT_EQ(sim_lastMap(), map);
    EXPECT_EQ(sim_memory(0x10040000, 192), Bytes(192, 0xFF));
    // The next block is memory again.
    roundTrip(h, frame("ADDR", addressArgument(0x10040000)));
    roundTrip(h, frame("BIN", dataBlock(Bytes(4, 0x24))));
    EXPECT_EQ(sim_memory(0x10040000, 4), Bytes(4, 0x24));
}

TEST_F(SimPhone, QueriesAnswerUnderTheirOwnName) {
    sim_setVersion("R3_FW", "FLEX_7");
    for (const char* name : {"RQVN", "RQSN", "RQSF"}) {
        Bytes answer = roundTrip(h, frame(name));
        EXPECT_EQ(answerName(answer), name);
        EXPECT_FALSE(answerData(answer).empty()) << name;
    }
    EXPECT_EQ(answerData(roundTrip(h, frame("RQSW"))), text("R3_FW:FLEX_7"));
    sim_setScenario("version NOCOLON");
    // A version without a colon comes back exactly as set.
    EXPECT_EQ(answerData(roundTrip(h, frame("RQSW"))), text("NOCOLON"));
}

TEST_F(SimPhone, StateFileKeepsMemoryAcrossResetAndReopen) {
    auto path = tempPath("vantrel-sim-state");
    // Memory is now backed by the file, and a file newly made this way reads erased.
    ASSERT_EQ(sim_useStateFile(path.string()), 0);
    EXPECT_EQ(sim_memory(0x13F7FFF0, 16), Bytes(16, 0xFF)); // new state is erased
    startLoader(h);
    roundTrip(h, frame("ADDR", addressArgument(0x13F7FFF0)));
    ASSERT_EQ(answerName(roundTrip(h, frame("BIN", dataBlock(Bytes(16, 0xA5))))), "BIN");
    usb_close(h);
    h = nullptr;

    sim_reset();
    EXPECT_EQ(sim_memory(0x13F7FFF0, 16), Bytes(16, 0xFF)); // reset forgets it in-process
    // Attaching the same file again brings back what the first session wrote.
    ASSERT_EQ(sim_useStateFile(path.string()), 0);
    EXPECT_EQ(sim_memory(0x13F7FFF0, 16), Bytes(16, 0xA5));
    // The loader survives too: it lies in the same file.
    EXPECT_EQ(sim_memory(0x08000000, 64), Bytes(64, 0x5A));
    sim_reset();
    // A file that is not a state file is refused, not overwritten.
    std::filesystem::resize_file(path, 100);
    EXPECT_EQ(sim_useStateFile(path.string()), -1);
    EXPECT_EQ(std::filesystem::file_size(path), 100u);
    std::filesystem::remove(path);
}

} // namespace
