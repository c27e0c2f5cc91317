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
// RQVN, RQSN, RQSF; answers are read and not judged. -1 (SlotQueryFailed shown) when a write
// failed.
int flash_queryInfo();
// The erase step before the first code group of an update: queries, ERASE, ADDR of the
// first group (text parsed like strtol base 0, "0x..."), BIN of the code-group map.
int flash_eraseAndWriteMap(const char* firstGroupAddress);
// Send RESTART or POWER_DOWN, read the answer, and end the connection whatever happened.
void flash_restart();
void flash_powerDown();
