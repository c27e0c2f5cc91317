// Converting between the two flash file formats, image for image and in the same order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// The records of a superfile as SHX blocks; 0 or -1 (a damaged file or a failed write).
int convert_superfileToShx(const uint8_t* data, size_t size, FILE* out);
// The blocks of an SHX file as superfile records behind a header made at time now:
// descriptors as the builder places them for the records at catalogue starts (the RAM
// loader's and the code groups'). out must be seekable. 0 or -1.
int convert_shxToSuperfile(FILE* in, FILE* out, time_t now);

enum ConvertFailure {
    ConvertOk = 0,
    ConvertWrongKinds,    // the names' endings are not .sbf and .shx, one each
    ConvertCannotRead,    // the input cannot be read
    ConvertCannotConvert, // the input's records cannot be turned into the other form
    ConvertCannotWrite,   // the output (its temporary file) cannot be created, written or renamed
};

// Converts inPath to outPath by their names' endings (.sbf or .shx, in either case), through
// a temporary file beside outPath that is renamed at the end. Does not check the input;
// the caller does. 0, or -1 with the reason in *why.
int convert_file(const std::string& inPath, const std::string& outPath, ConvertFailure* why);
