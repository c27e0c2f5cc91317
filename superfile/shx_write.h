// Writing SHX files: the text "P2K Superfile" and a line end, then one block per image:
// S3 records of upper-case hex with correct checksums, ended by an S7 record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t ShxRecordDataSize = 32; // data bytes per S3 record

// 0 or -1 when the output fails.
int shx_writeLeadingText(FILE* out);
// One block: the image's bytes at address, then S7 with the block's address. An empty
// image gives one S3 record without data, so the block (and its address) survives.
int shx_writeBlock(FILE* out, uint32_t address, const uint8_t* data, size_t length);
