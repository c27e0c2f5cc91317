// The option table: every option once, with the commands that take it, so that the
// parser, the help texts and the manual page never disagree.
#pragma once

struct CliOption {
    const char* name;      // "--wait"
    const char* shortName; // "-q", or nullptr
    const char* value;     // "SECONDS", or nullptr for a flag
    int slot;              // its description in the language files
    const char* commands;  // space-separated commands that take it; nullptr: every command
    // Of the commands that take it, those it changes anything for: their help lists it.
    // nullptr: the same as commands.
    const char* usedBy = nullptr;
};

extern const CliOption CliOptionTable[];
extern const int CliOptionCount;

// Whether a space-separated list names the word.
bool cli_listHas(const char* list, const char* word);
