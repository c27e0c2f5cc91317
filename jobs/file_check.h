// The check in front of an update: a flash file with errors is refused before anything
// waits for or talks to the phone.
#pragma once
#include <string>

// Findings listed in the refusal (the rest are counted).
constexpr int FileCheckListed = 10;

// Whether a file with errors is written all the same (the command line's --force; the
// window offers no such thing). The findings then go to the log.
void filecheck_setForce(bool force);
// 0 when the file may be written; -1 after the message that lists the first findings.
int filecheck_beforeUpdate(const std::string& path);
