// The language of a run: which language file, and whether its Windows-1252 texts are
// turned into UTF-8 for the terminal.
#pragma once
#include <string>

#include "app/app_state.h"

// The messages locale: the first non-empty of LC_ALL, LC_MESSAGES and LANG.
std::string language_localeName();
// The language file a run loads, as a bare file name (looked up in the installation
// folder) or a path: --language (en, it, a file name or a path), else the settings'
// Language, else the locale (it* gives LangIt.lng, anything else LangEn.lng).
std::string language_fileFor(const std::string& option, const std::string& setting,
                             const std::string& locale);
// Whether a name given to --language or Language is a path rather than a file name.
bool language_isPath(const std::string& name);
// Windows-1252 text as UTF-8; bytes the code page leaves undefined become U+FFFD.
std::string language_cp1252ToUtf8(const std::string& text);
// Every slot of the table as UTF-8, cut at a character boundary to fit its slot.
void language_tableToUtf8(TextTable* table);
