// Splitting a flash file into the image set of a work folder.
#pragma once
#include <string>

// Why a split failed, so that the caller can pick its message.
enum SplitFailure {
    SplitOk = 0,
    SplitCannotOpen,   // the flash file cannot be opened or read
    SplitNotSuperfile, // the leading text is not "P2K Superfile"
    SplitDamaged,      // a record is malformed or runs past the end of the file
    SplitWriteFailed,  // a file of the image set cannot be written
};

// Splits a superfile into one "%08X.smg" image per record, CodeGroups.dat in record
// order and header.smg (the first 8172 bytes, written also when the file is then
// rejected). 0, or -1 with *failure set (failure may be null). After -1
// CodeGroups.dat exists and lists nothing.
int sbf_split(const std::string& path, const std::string& workDir, SplitFailure* failure = nullptr);

// Splits an SHX file (the text "P2K Superfile", then S-records; each block of S3
// records ended by S7 is one image) into the image set. 0, or -1 with *failure set.
// When the file cannot be opened nothing is touched; after any other failure
// CodeGroups.dat exists and lists nothing. Reads and writes in fixed-size pieces, so
// memory does not grow with the file.
int shx_split(const std::string& path, const std::string& workDir, SplitFailure* failure = nullptr);

// True when the name ends in the letters "shx" in either case: the update and the command line
// send such a file to shx_split, every other one to sbf_split.
bool split_isShxName(const std::string& path);
