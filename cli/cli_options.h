// The option table: every option once, with the commands that take it and what it sets, so
// that the parser, the help texts and the manual page never disagree.
#pragma once
#include <string>

#include "cli/cli.h"

struct CliOption {
    const char* name;      // "--wait"
    const char* shortName; // "-q", or nullptr
    const char* value;     // "SECONDS", or nullptr for a flag
    // Its description in the language files. SlotCliListLine: the line after the option
    // lists says it, not a row of its own.
    int slot;
    const char* commands; // space-separated commands that take it; nullptr: every command
    // Sets what the option stands for from its value ("" for a flag); 0, or -1 with the
    // error in options->errorSlot/errorDetail.
    int (*set)(CliOptions* options, const char* name, const std::string& value);
    // Of the commands that take it, those it changes anything for: their help lists it.
    // nullptr: the same as commands.
    const char* usedBy = nullptr;
};

extern const CliOption CliOptionTable[];
extern const int CliOptionCount;

// The option's row by its long or short name, or nullptr.
const CliOption* cli_findOption(const std::string& name);
// Whether a space-separated list names the word.
bool cli_listHas(const char* list, const char* word);
