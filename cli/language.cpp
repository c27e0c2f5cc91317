/*
 * Picks the language file of a run and converts Windows-1252 text to UTF-8. language_fileFor ranks
 * --language over the Language setting, and that over the locale name language_localeName reads
 * from the environment. language_tableToUtf8 runs each slot of a text table through
 * language_cp1252ToUtf8 and writes the result back in place.
 */
#include "cli/language.h"

#include <cstdlib>
#include <cstring>

namespace {

// Variables that are set but empty are skipped, so an empty LC_ALL falls through to LC_MESSAGES
// and then LANG.
std::string firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "";
}

// Only ASCII A-Z are lowered; every other byte passes unchanged.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Code points of 0x80..0x9F; 0 where Windows-1252 defines no character.
const unsigned short HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one, two or three bytes; three suffice because every code passed here is below 0x10000.
// Example: 0xE9 is below 0x800 and gives 0xC3 0xA9.
void appendUtf8(std::string* out, unsigned code) {
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::string language_localeName() {
    return firstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
}

bool language_isPath(const std::string& name) {
    return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}

std::string language_fileFor(const std::string& option, const std::string& setting,
                             const std::string& locale) {
    if (!option.empty()) {
        std::string shortName = lower(option);
        if (shortName == "en")
            return "LangEn.lng";
        if (shortName == "it")
            return "LangIt.lng";
        // Any other value, a file name or a path, is returned with its case kept.
        return option;
    }
    if (!setting.empty())
        return setting;
    // A prefix test: a locale such as it_IT.UTF-8 gives LangIt.lng.
    return lower(locale).rfind("it", 0) == 0 ? "LangIt.lng" : "LangEn.lng";
}

std::string language_cp1252ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char c : text) {
        unsigned code = c;
        if (c >= 0x80 && c < 0xA0)
            code = HighControls[c - 0x80] ? HighControls[c - 0x80] : 0xFFFD;
        appendUtf8(&out, code);
    }
    return out;
}

void language_tableToUtf8(TextTable* table) {
    for (char* slot : table->slots) {
        std::string converted = language_cp1252ToUtf8(slot);
        size_t length = converted.size();
        // The loop backs up while the byte at the cut is a continuation byte, so a character that
        // would straddle the cut is dropped whole.
        if (length > TextSlotSize - 1) {
            length = TextSlotSize - 1;
            // Never leave half a character at the cut.
            while (length > 0 && (converted[length] & 0xC0) == 0x80)
                --length;
        }
        std::memcpy(slot, converted.data(), length);
        slot[length] = '\0';
    }
}
