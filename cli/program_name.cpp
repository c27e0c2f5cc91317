// The name the program was started as. Usage lines, hints and help name it, so advice can
// be followed as printed: on Windows the command line is vantrel-cli, and "vantrel" there
// would start the window program instead.
#include <cctype>
#include <string>

#include "cli/cli.h"

namespace {

std::string programName = "vantrel";

} // namespace

void cli_setProgramName(const char* argv0) {
    if (!argv0)
        return;
    std::string name = argv0;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe")
            name.erase(name.size() - 4);
    }
    if (!name.empty())
        programName = name;
}

const std::string& cli_programName() {
    return programName;
}
