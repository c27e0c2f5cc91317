/*
 * Answers the console questions of console.h on POSIX systems from the terminal's window size,
 * isatty and the locale's character set. No output here needs wide writes, so console_writeWide
 * always declines and the caller writes the bytes.
 */
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/console.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

bool isUtf8(const std::string& codeset) {
    std::string name = lower(codeset);
    return name == "utf-8" || name == "utf8";
}

// "it_IT.UTF-8@euro" -> "UTF-8"
std::string codesetOf(const std::string& locale) {
    size_t dot = locale.find('.');
    if (dot == std::string::npos)
        return "";
    // For "it_IT.UTF-8@euro" the dot is at 5 and the '@' at 11, so substr(6, 5) gives "UTF-8";
    // without an '@', find returns npos and the length runs past the end, so the rest is taken.
    return locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
}

} // namespace

int console_columns() {
    struct winsize size {};
    // An ioctl that succeeds but reports zero columns falls through to $COLUMNS, as a failed one
    // does.
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    const char* columns = std::getenv("COLUMNS");
    // atoi gives 0 for text that is not a number, so that text and any non-positive value end at
    // 80.
    int value = columns ? std::atoi(columns) : 0;
    return value > 0 ? value : 80;
}

bool console_isTerminal(bool error) {
    return isatty(error ? STDERR_FILENO : STDOUT_FILENO) == 1;
}

bool console_useUtf8() {
    // The locale may not be installed; then its name still says the character set.
    if (std::setlocale(LC_CTYPE, "")) {
        bool utf8 = isUtf8(nl_langinfo(CODESET));
        // Sets LC_CTYPE back to "C" once the codeset is read, so the rest of the program keeps
        // converting characters in the C locale.
        std::setlocale(LC_CTYPE, "C");
        return utf8;
    }
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return isUtf8(codesetOf(value));
    }
    return false;
}

bool console_writeWide(bool, const std::string&) {
    return false;
}
