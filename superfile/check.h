// The check of a flash file before anything of it reaches a phone: everything that can be
// told from the file alone. Pure: it reads a buffer (or a mapped view) and its length and
// returns findings; it writes nothing and shows nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum CheckSeverity { CheckWarning, CheckError };

struct CheckFinding {
    uint64_t where;  // byte offset in a superfile, line number (from 1) in an SHX file
    bool hasAddress; // whether address names the record or block concerned
    uint32_t address;
    CheckSeverity severity;
    std::string text;
};

// A damaged file can have a finding on every line; only the first ones are kept, the
// counts go on.
constexpr size_t CheckFindingLimit = 1000;

struct CheckReport {
    bool shx = false;
    bool notFlashFile = false; // it does not even begin with "P2K Superfile"
    int errors = 0;
    int warnings = 0;
    std::vector<CheckFinding> findings; // in file order
};

// Each returns 0 when the file has no error (warnings allowed), -1 otherwise.
int check_superfile(const uint8_t* data, size_t size, CheckReport* report);
int check_shx(const char* text, size_t size, CheckReport* report);
// Reads the file and checks it as a superfile or, when its name ends in "shx", as an SHX
// file, like the splitters decide. A file that cannot be read is one error.
int check_flashFile(const std::string& path, CheckReport* report);

// "offset 8172, 0x08000000: error: ..." or "line 3: warning: ...".
std::string check_formatFinding(const CheckReport& report, const CheckFinding& finding);
// "2 errors, 1 warning".
std::string check_formatCounts(const CheckReport& report);
