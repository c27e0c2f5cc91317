// The boot-loader command set: argument encodings, identification, erase, closing commands.
// Every operation that talks to the phone is called by the thread that holds the link.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int TimeoutQuery = 3000;
constexpr int TimeoutVersion = 1000;
constexpr int TimeoutLoader = 5000; // RQRC, JUMP, RESTART, POWER_DOWN
constexpr int TimeoutErase = 50000; // ERASE and the erase step's ADDR
constexpr int TimeoutBlock = 10000; // ADDR and BIN of image blocks, BIN of the erase step
constexpr int TimeoutRead = 20000;

// Largest data length of one BIN block: its frame "BIN", STX, RS, two length bytes, the
// data, the check byte and ETX must fit one 10240-byte frame.
constexpr int MaxBlockData = 10231;

// Sum of the character codes of "%08X" of the address, modulo 256.
int flash_checkByte(uint32_t address);
// The ten characters "%08X%02X" of address and check byte, NUL-terminated (11 bytes).
void flash_addressArgument(uint32_t address, char out[11]);
// BIN argument of n data bytes at block + 2: length bytes in front, check byte after;
// returns the argument length n + 3.
size_t flash_fillDataBlock(uint8_t* block, size_t n);
// Sends a command and reads its answer into answer. The data count, or -1 when the write
// failed (SlotSendFailed shown), no answer came, or the answer was a refusal (ERR); the
// caller shows the rest (flash_lastFailure says which).
int flash_exchange(const char* name, const uint8_t* argument, size_t length, int timeoutMs,
                   uint8_t* answer, size_t capacity);
// The refusal of the last answer under the error caption: the command, its address when
// one is given, and the answer's data.
void flash_showRefusal(const char* command, const uint32_t* address);
// RQVN, RQSN, RQSF. A missing answer is not judged; -1 when a write failed
// (SlotQueryFailed shown) or the phone refused one (the refusal shown).
int flash_queryInfo();
// The erase step before the first code group of an update: queries, ERASE, ADDR of the
// first group, BIN of the code-group map. A missing answer is not judged; -1 when a write
// failed or the phone refused, after the message.
int flash_eraseAndWriteMap(uint32_t firstGroupAddress);
// Send RESTART or POWER_DOWN, read the answer, and end the connection whatever happened.
// flash_restart: 0, or -1 when RESTART could not be sent (its message shown) or the phone
// refused it (nothing shown: the caller says what that leaves).
int flash_restart();
void flash_powerDown();
