/*
 * Implements the file and folder helpers of platform.h for POSIX systems with stat, dirent,
 * readlink and mkdtemp. Several fall back to the current folder or "." when the system call fails.
 * dir_list and dir_packageData build their paths with path_join, so names get the platform's
 * separator.
 */
#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"

char path_separator() {
    return '/';
}

std::string path_programDir() {
    char buffer[PATH_MAX];
    // readlink writes no NUL, so one byte is held back for it; where /proc/self/exe cannot be
    // read, the current folder stands in.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return dir_current();
    buffer[n] = '\0';
    char* slash = std::strrchr(buffer, '/');
    if (slash == nullptr)
        return dir_current();
    *slash = '\0';
    // A program in the root, "/prog", leaves an empty string after the cut, which becomes "/".
    return buffer[0] ? buffer : "/";
}

bool file_exists(const char* path) {
    struct stat info;
    // An empty path is refused before stat is called.
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0;
}

bool file_isRegular(const char* path) {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return path != nullptr && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int file_replace(const char* from, const char* to) {
    return std::rename(from, to) == 0 ? 0 : -1;
}

static bool endsWithNoCase(const char* name, const char* suffix) {
    size_t n = std::strlen(name), s = std::strlen(suffix);
    return n >= s && strcasecmp(name + n - s, suffix) == 0;
}

int dir_list(const std::string& dir, const char* suffix, std::vector<std::string>* names) {
    // An empty dir lists the current folder; the holder calls closedir on every exit.
    std::unique_ptr<DIR, int (*)(DIR*)> handle(opendir(dir.empty() ? "." : dir.c_str()), closedir);
    if (!handle)
        return -1;
    while (struct dirent* entry = readdir(handle.get())) {
        if (!endsWithNoCase(entry->d_name, suffix))
            continue;
        // Each match is checked through its full path, so folders and other non-regular entries
        // ending in the suffix are left out.
        if (file_isRegular(path_join(dir, entry->d_name).c_str()))
            names->push_back(entry->d_name);
    }
    return 0;
}

std::string dir_current() {
    char buffer[PATH_MAX];
    // When getcwd fails, for example on a path longer than PATH_MAX, "." stands in.
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

int dir_setCurrent(const std::string& dir) {
    return chdir(dir.c_str()) == 0 ? 0 : -1;
}

size_t path_maxLength() {
    return PATH_MAX - 1;
}

std::string dir_makePrivateTemp(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = path_join(tmp && *tmp ? tmp : "/tmp", std::string(prefix) + "XXXXXX");
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700.
    if (!mkdtemp(pattern.data()))
        return "";
    return pattern;
}

std::vector<std::string> dir_packageData(const std::string& programDir, const char* name) {
    std::vector<std::string> dirs;
    // The program's folder is a resolved path: its prefix is the folder above it.
    size_t slash = programDir.find_last_of('/');
    // For "/usr/bin" the prefix is "/usr", giving "/usr/share/name"; for "/bin" it is empty and
    // becomes "/", giving "/share/name".
    std::string prefix = slash == std::string::npos ? ".." : programDir.substr(0, slash);
    dirs.push_back(path_join(path_join(prefix.empty() ? "/" : prefix, "share"), name));
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // $XDG_DATA_HOME is used only when it is set and not empty; otherwise ~/.local/share, and
    // nothing without HOME.
    if (dataHome && *dataHome)
        dirs.push_back(path_join(dataHome, name));
    else if (home && *home)
        dirs.push_back(path_join(path_join(home, ".local/share"), name));
    return dirs;
}
