// Files and folders through the ANSI Win32 calls: text stays in the system's code page.
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <memory>

#include "platform/platform.h"

char path_separator() {
    return '\\';
}

std::string path_programDir() {
    // Grow the buffer until the whole name fits; long paths exceed MAX_PATH.
    std::string name(MAX_PATH, '\0');
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return dir_current();
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(name.size() * 2);
    }
    size_t slash = name.find_last_of("\\/");
    if (slash == std::string::npos)
        return dir_current();
    // Keep the separator of a drive's root: "C:" alone means that drive's current folder.
    if (slash == 2 && name[1] == ':')
        return name.substr(0, 3);
    return name.substr(0, slash);
}

bool file_exists(const char* path) {
    return path != nullptr && path[0] != '\0' &&
           GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool file_isRegular(const char* path) {
    if (path == nullptr || path[0] == '\0')
        return false;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

int file_replace(const char* from, const char* to) {
    // Write-through: the new file is on the disk before the call says it replaced the old.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

static bool endsWithNoCase(const char* name, const char* suffix) {
    size_t n = std::strlen(name), s = std::strlen(suffix);
    return n >= s && lstrcmpiA(name + n - s, suffix) == 0;
}

int dir_list(const std::string& dir, const char* suffix, std::vector<std::string>* names) {
    WIN32_FIND_DATAA found;
    std::string pattern = path_join(dir.empty() ? "." : dir, std::string("*") + suffix);
    std::unique_ptr<void, BOOL (*)(HANDLE)> search(FindFirstFileA(pattern.c_str(), &found),
                                                   FindClose);
    if (search.get() == INVALID_HANDLE_VALUE) {
        search.release();
        // No match in a readable folder is an empty list, not a failure.
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
    }
    do {
        // The wildcard also matches 8.3 short names ("x.lngx" for "*.lng"): check the long name.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            endsWithNoCase(found.cFileName, suffix))
            names->push_back(found.cFileName);
    } while (FindNextFileA(search.get(), &found));
    return 0;
}

std::string dir_current() {
    DWORD n = GetCurrentDirectoryA(0, nullptr);
    if (n == 0)
        return ".";
    std::string current(n, '\0');
    n = GetCurrentDirectoryA(n, current.data());
    if (n == 0 || n >= current.size())
        return ".";
    current.resize(n);
    return current;
}

std::string dir_makePrivateTemp(const char* prefix) {
    // The temporary folder of a user is that user's own.
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        return "";
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path dir = base / (prefix + std::to_string(random() % 1000000000u));
        if (std::filesystem::create_directory(dir, error))
            return dir.string();
    }
    return "";
}

std::vector<std::string> dir_packageData(const std::string&, const char*) {
    return {};
}

int dir_setCurrent(const std::string& dir) {
    return SetCurrentDirectoryA(dir.c_str()) ? 0 : -1;
}

size_t path_maxLength() {
    return MAX_PATH - 1;
}
