// The command line's texts: the language slots (app/text_slots.h), with the built-in
// English for a slot the table leaves empty.
#pragma once
#include <string>

#include "app/text_slots.h"

// The slot's text from the language file, or its English default.
const char* cli_text(int slot);
// The slot's text with %1, %2, ... replaced by the arguments (never a printf format,
// so a language file cannot make the program read arguments it was not given).
std::string cli_format(int slot, const std::string& a1 = "", const std::string& a2 = "",
                       const std::string& a3 = "", const std::string& a4 = "",
                       const std::string& a5 = "");
