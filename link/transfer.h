// Image transfer: writing images block by block, starting a RAM loader, reading ranges.
#pragma once
#include <atomic>
#include <cstdint>

// True while the read-out's RAM loader is taken to be running; cleared whenever the
// connection ends.
extern std::atomic<bool> loaderStarted;

int flash_writeImage(const char* path, uint32_t startAddress);
int flash_startLoader(const char* path, uint32_t loadAddress);
// Reads [start, end) into path_imageName(start) in appState.workDir.
int flash_readRange(uint32_t start, uint32_t end, int row);
