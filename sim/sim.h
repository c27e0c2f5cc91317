// The simulated phone: a stand-in for libusb-0.1 that plays a P2K phone in flash mode.
//
// It exports the usb_* functions of platform/usb_api.h. Behind them sits one phone
// (0x22B8:0x1801, configuration 1, interface 0, bulk 0x01 out and 0x82 in) that starts
// in its boot loader and runs a RAM loader after a good JUMP to the uploaded loader
// + 0x10. Its flash memory covers 0x08000000..0x08019000 (RAM loader),
// 0x1000F000..0x10030000 (groups 3 and 7, which only the code-group map names) and
// 0x10040000..0x13F80000 (code groups); erased memory reads 0xFF.
//
// Every answer is a frame STX name [RS data] ETX. A frame or argument the phone cannot
// accept gets the answer "ERR" with a short reason as data:
//   FRAME    no STX/ETX, a bad name, or longer than 10240 bytes
//   UNKNOWN  a command the phone does not know
//   ARG      a missing, surplus or malformed argument
//   ADDRCHK  the check byte of an address argument is wrong
//   LENGTH   the BIN argument is not its length bytes + 3
//   BINCHK   the BIN check byte is wrong
//   NOADDR   BIN before any ADDR
//   RANGE    outside the memory the phone has (or may write in its current state)
//   STATE    not allowed in the current state (READ, ERASE in the boot loader; a JUMP
//            that is not to the uploaded loader + 0x10)
// The first ADDR+BIN after ERASE carries the code-group map: it is kept (sim_lastMap)
// and not written to memory; it erases every range it names and every code group of the
// phone (CG1, 2, 4, 5, 8, 15, 17, 18) that it leaves out. READ answers "READ", RS, 0x04 0x00, 1024
// bytes, ETX. RESTART and POWER_DOWN are answered, then the phone leaves flash mode (see
// after-close below).
//
// Control from outside (read once, on the first usb_* call of a process):
//   VANTREL_SIM_STATE     state file that keeps the memory between runs (created on need;
//                         about 66 MB, sparse where the file system allows)
//   VANTREL_SIM_LOG       wire log: one text line per frame and event
//   VANTREL_SIM_SCENARIO  file of directives, one a line, '#' starts a comment
//   VANTREL_SIM_SET       directives separated by ';' (applied after the file)
// Directives (times in ms from the start of the simulation; N counts commands from 1,
// of the given NAME only, or of every name when NAME is left out):
//   attached yes|no           phone on the bus at start (default yes)
//   plug-at MS | unplug-at MS plug in / pull out at that moment
//   unplug-after N [NAME]     pull out right after the Nth command was received
//   replug MS                 after every unplug, plug in again MS later
//   silent N [NAME]           no answer to the Nth command (the read times out)
//   short N NAME BYTES        the Nth answer keeps only its first BYTES data bytes
//   fail-write N [NAME]       the bulk write of the Nth command fails
//   refuse N [NAME]           the Nth command is not carried out and answered ERR REFUSED
//   late N [NAME]             the answer to the Nth command misses the first read (which
//                             times out) and is there for the next one
//   fail-claim N|always       usb_claim_interface fails N times, or always
//   corrupt-bin N [drop]      the Nth BIN that writes memory (the map's not counted) is
//                             answered as usual but its first byte lands inverted, or
//                             (drop) nothing of it is written
//   stuck-byte ADDRESS        (hex) a memory byte whose lowest bit never takes a write
//   firmware TEXT | flex TEXT the two halves of the RQSW answer
//   version TEXT              the whole RQSW answer data (may lack the ':')
//   usb-delay on|off          sleep as full-speed USB would take (default off)
//   sleep-timeouts on|off     a read with no answer waits its time-out (default off)
//   zlp on|off                an answer whose length is a multiple of 64 ends with a
//                             zero-length packet (default on); without it the read
//                             times out and the answer is lost
//   after-close gone|stay|replug MS
//                             RESTART/POWER_DOWN: leave the bus until plugged in again
//                             (default), stay in flash mode (back in the boot loader),
//                             or come back in the boot loader after MS
//   second-phone on|off|open  a second 0x22B8:0x1801 on the second bus that cannot be opened;
//                             open: it can, and answers as the first one (same memory and
//                             state); each open then logs "open BUS/DEV" as an event
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SimMode { BootLoader, RamLoader };

enum class SimDirection {
    Out,   // program to phone
    In,    // phone to program
    Event, // plug, unplug, failed write, withheld answer; the name says which
};

struct SimFrame {
    SimDirection direction;
    double timeMs;                 // since the simulation started
    std::string name;              // command or answer name; empty for an unparsable frame
    std::vector<uint8_t> argument; // bytes between RS and ETX (empty without RS)
    size_t length;                 // whole frame length in bytes
};

enum class SimFault {
    Silent,      // no answer
    FailWrite,   // the bulk write returns a negative value; the phone sees nothing
    ShortAnswer, // the answer keeps only its first `value` data bytes
    Unplug,      // the phone leaves the bus right after receiving the command
    Refuse,      // the command is not carried out; the answer is ERR with "REFUSED"
    Late,        // the answer arrives only after the first read for it has timed out
};

enum class SimAfterClose { Gone, Stay, Replug };

// Back to the defaults without reading the environment: plugged in, boot loader, fresh
// erased memory in the process only, no faults, no delay, empty wire log.
void sim_reset();
// Applies VANTREL_SIM_STATE, VANTREL_SIM_LOG, VANTREL_SIM_SCENARIO and VANTREL_SIM_SET;
// 0, or -1 when one of them could not be used (the rest still applies).
int sim_loadEnvironment();
// Applies directives (lines or ';'-separated); 0, or -1 at the first bad one.
int sim_setScenario(const std::string& text);
// Keeps the memory in this file from now on (its current contents become the memory).
int sim_useStateFile(const std::string& path);
// Appends the wire log to this file from now on; an empty path stops it.
int sim_setWireLogFile(const std::string& path);

void sim_plug(bool attached);
bool sim_plugged();
SimMode sim_mode();
void sim_failNthCommand(SimFault fault, int n, const std::string& name = "", int value = 0);
// count < 0: every claim fails.
void sim_failClaim(int count);
void sim_setVersion(const std::string& firmware, const std::string& flex);
void sim_setVersionText(const std::string& data);
void sim_setUsbDelay(bool on);
void sim_setSleepTimeouts(bool on);
void sim_setAfterClose(SimAfterClose what, int replugMs = 0);
void sim_setSecondPhone(bool on);

// Memory as the phone holds it; bytes outside its memory read as 0xFF.
std::vector<uint8_t> sim_memory(uint32_t address, size_t length);
// Seeds memory; -1 when the span is not inside one region.
int sim_setMemory(uint32_t address, const std::vector<uint8_t>& bytes);
void sim_eraseMemory();
std::vector<uint8_t> sim_lastMap();

// Frames kept in memory: on after sim_reset; off in a process that never calls it (the
// library swapped in for the real one), where the log file is the record.
std::vector<SimFrame> sim_wireLog();
void sim_setWireLogCapture(bool on);
void sim_clearWireLog();
// Commands received since the start (all names, or one name).
int sim_commandCount(const std::string& name = "");

// Full-speed USB: a bulk transfer takes whole 1 ms frames, at least one, and a frame
// carries at most 19 packets of 64 bytes.
int sim_transferCostMs(size_t bytes);
int sim_exchangeCostMs(size_t commandBytes, size_t answerBytes);
