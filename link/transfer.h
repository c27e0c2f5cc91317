// Image transfer: writing images block by block, starting a RAM loader, reading ranges.
// Called by a worker while it holds the link (link_takePhone).
#pragma once
#include <cstddef>
#include <cstdint>

// Step of one READ and the bytes of its answer: two leading data bytes, the step, ETX.
constexpr uint32_t ReadStep = 0x400;
constexpr int ReadAnswerSize = 1280;

// Writes the file at path (opened as given: callers join the folder) to the phone from
// startAddress on, in blocks of blockSize bytes (the job's copy of the write speed).
// 0, or -1 after a message.
int flash_writeImage(const char* path, uint32_t startAddress, int blockSize);
// flash_writeImage, then RQRC of the loader's range and JUMP to loadAddress + 16.
int flash_startLoader(const char* path, uint32_t loadAddress, int blockSize);
// Unless the read-out's RAM loader runs already: uploads and starts
// path_join(appState.installPath, "Default.ldr") and runs the identification queries.
// blockSize is for the loader. 0, or -1 after a message.
int flash_startReadLoader(int blockSize);
// Reads [start, end) in 1024-byte steps into path_join(appState.workDir,
// path_imageName(start)); the first read-out of a connection starts the loader first
// (flash_startReadLoader).
// row is the code-group list row that shows the progress; blockSize is for the loader.
// The image is written under a temporary name and takes its own once the range is
// complete, so a cut-off read-out never passes for a whole image. 0, or -1 after a message.
int flash_readRange(uint32_t start, uint32_t end, int row, int blockSize);
// One READ of the ReadStep bytes at address into out. 0, or -1 after the message: a
// refusal names itself, a missing or short answer says the phone did not answer.
int flash_readStep(uint32_t address, uint8_t* out);
// One block: ADDR of address, then BIN of the n bytes (n <= MaxBlockData). An ADDR that
// fails or is refused sends no BIN. 0, or -1 after the message.
int flash_writeBlock(uint32_t address, const uint8_t* bytes, size_t n);
