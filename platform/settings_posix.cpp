// Settings file: one "name=value" line per value, the same four values as the registry.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/platform.h"

// Picks the file in this order: VANTREL_SETTINGS if set and non-empty, then
// $XDG_CONFIG_HOME/vantrel/settings, then $HOME/.config/vantrel/settings. An unset or empty HOME
// gives a path under the current directory, "./.config/vantrel/settings".
static std::string settingsPath() {
    if (const char* explicitPath = std::getenv("VANTREL_SETTINGS"); explicitPath && *explicitPath)
        return explicitPath;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/vantrel/settings";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/vantrel/settings";
}

// A missing or unreadable file returns -1 and leaves the map as it was. Lines with no '=' are
// skipped, and so are lines starting with '#'. When a name appears twice, the later line wins. The
// value is everything after the first '=', so "a=b=c" gives name "a" and value "b=c".
static int readAll(std::map<std::string, std::string>* values) {
    std::ifstream in(settingsPath(), std::ios::binary);
    if (!in)
        return -1;
    std::string line;
    while (std::getline(in, line)) {
        // Drops a trailing CR, so a file saved with CRLF line ends gives the same values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos || line[0] == '#')
            continue;
        (*values)[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return 0;
}

// Rereads the whole file on each call. -1 covers both a missing file and a missing name, and
// *value is then left untouched.
int settings_read(const char* name, std::string* value) {
    std::map<std::string, std::string> values;
    if (readAll(&values) != 0)
        return -1;
    auto found = values.find(name);
    if (found == values.end())
        return -1;
    *value = found->second;
    return 0;
}

// Creates each directory prefix in turn. Starting the search at index 1 skips the leading slash of
// an absolute path. mkdir errors, such as an existing folder, are ignored. The last part, the file
// name, is never made, because no slash follows it.
static void makeParents(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

int settings_write(const char* name, const char* value) {
    std::map<std::string, std::string> values;
    // A missing file is no error here: the write starts from an empty map. Every other value read
    // is written back sorted by name, and comment and malformed lines are dropped.
    readAll(&values);
    values[name] = value;
    std::string path = settingsPath();
    makeParents(path);
    // Write aside and rename, so a crash never leaves half a settings file.
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return -1;
        for (const auto& [key, text] : values)
            out << key << '=' << text << '\n';
        if (!out.flush())
            return -1;
    }
    return file_replace(temporary.c_str(), path.c_str());
}
