// One program per installation folder: its work files and settings are the folder's, so a
// second start brings the running window to the front and ends instead of running beside it.
#include <windows.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ui/main_window.h"

namespace {

// Open for the life of the process: the block lives as long as one program holds it.
HANDLE sharedBlock = nullptr;

// The folder's name, case and a closing separator aside, hashed (FNV-1a), since object
// names are shorter than paths.
std::string blockName(const std::string& folder) {
    std::string key;
    for (char c : folder)
        key += c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (key.size() > 1 && key.back() == '\\')
        key.pop_back();
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key)
        hash = (hash ^ c) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "Local\\Vantrel-%016llx",
                  static_cast<unsigned long long>(hash));
    return name;
}

// The running program's window as it published it; 0 until it has.
uint64_t readWindow() {
    auto* view = static_cast<volatile uint64_t*>(
        MapViewOfFile(sharedBlock, FILE_MAP_READ, 0, 0, sizeof(uint64_t)));
    if (view == nullptr)
        return 0;
    uint64_t value = *view;
    UnmapViewOfFile(const_cast<uint64_t*>(view));
    return value;
}

} // namespace

int instance_claim(const std::string& installFolder) {
    sharedBlock = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                     sizeof(uint64_t), blockName(installFolder).c_str());
    // Without the block nothing can be told: run.
    if (sharedBlock == nullptr || GetLastError() != ERROR_ALREADY_EXISTS)
        return 1;
    // The first program may still be setting up its window.
    HWND window = nullptr;
    for (int i = 0; i < 50 && window == nullptr; ++i) {
        window = reinterpret_cast<HWND>(static_cast<uintptr_t>(readWindow()));
        if (window == nullptr)
            Sleep(100);
    }
    if (window != nullptr && IsWindow(window)) {
        if (IsIconic(window))
            ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
    }
    return 0;
}

void instance_publish(HWND window) {
    if (sharedBlock == nullptr)
        return;
    auto* view = static_cast<volatile uint64_t*>(
        MapViewOfFile(sharedBlock, FILE_MAP_WRITE, 0, 0, sizeof(uint64_t)));
    if (view == nullptr)
        return;
    *view = reinterpret_cast<uintptr_t>(window);
    UnmapViewOfFile(const_cast<uint64_t*>(view));
}
