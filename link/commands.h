// The boot-loader command set: argument encodings, identification, erase, closing commands.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int TimeoutQuery = 3000;
constexpr int TimeoutVersion = 1000;
constexpr int TimeoutLoader = 5000;      // RQRC, JUMP, RESTART, POWER_DOWN
constexpr int TimeoutErase = 50000;      // ERASE and the erase step's ADDR
constexpr int TimeoutBlock = 10000;      // ADDR and BIN of image blocks, BIN of the erase step
constexpr int TimeoutRead = 20000;

// Sum of the character codes of "%08X" of the address, modulo 256.
int flash_checkByte(uint32_t address);
// The ten characters "%08X%02X" of address and check byte, NUL-terminated (11 bytes).
void flash_addressArgument(uint32_t address, char out[11]);
// BIN argument of n data bytes at block + 2: length bytes in front, check byte after;
// returns the argument length n + 3.
size_t flash_fillDataBlock(uint8_t* block, size_t n);
int flash_queryInfo();
int flash_eraseAndWriteMap(const char* firstGroupAddress);
void flash_restart();
void flash_powerDown();
