// Small helpers whose realization differs between Windows and the rest.
// One file per platform implements them; the build picks the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// Folder separator of this platform: '\\' on Windows, '/' elsewhere.
char path_separator();
// dir, one separator and name; name alone when dir is empty.
std::string path_join(const std::string& dir, const std::string& name);
// The image file of a load address: "%08X.smg", always upper-case letters, so that
// every part of the program reaches the same file on a case-sensitive file system.
std::string path_imageName(uint32_t address);
// Longest path the system's file calls take here (259 characters on Windows, whose ANSI
// calls stop at MAX_PATH); a longer one is refused, never cut.
size_t path_maxLength();
// Folder that holds the running program.
std::string path_programDir();

// True when the path names an existing file or folder.
bool file_exists(const char* path);
// True only for an existing regular file.
bool file_isRegular(const char* path);
// Renames over an existing file; 0 or -1.
int file_replace(const char* from, const char* to);

// Names (without folder) of the files in dir whose names end in suffix, compared without
// regard to case, in the order the system lists them; 0 or -1 when dir cannot be read.
int dir_list(const std::string& dir, const char* suffix, std::vector<std::string>* names);
std::string dir_current();
// A new folder only this user can enter, in the system's temporary folder, its name
// starting with prefix; "" on failure.
std::string dir_makePrivateTemp(const char* prefix);
// Where an installed package keeps its data, from a program in prefix/bin: prefix/share/name,
// then the user's $XDG_DATA_HOME/name (or ~/.local/share/name); none on Windows, where the
// data sits beside the program.
std::vector<std::string> dir_packageData(const std::string& programDir, const char* name);
int dir_setCurrent(const std::string& dir);

// Settings store: text values by name (InstallPath, Language, WriteSpeed, Verify,
// LastPanel). Windows: HKEY_CURRENT_USER\Software\Vantrel.
// Elsewhere: a file of name=value lines ($VANTREL_SETTINGS, else
// $XDG_CONFIG_HOME/vantrel/settings, else ~/.config/vantrel/settings).
// 0 and the value, or -1 when the value (or the store) is missing.
int settings_read(const char* name, std::string* value);
// Creates the store when missing; 0 or -1.
int settings_write(const char* name, const char* value);

// An exclusive OS lock on the file LockFileName in a folder, released by folder_unlock,
// by the holder's destruction, or by the system when the process ends. The lock is per
// holder: a second holder in the same process is refused as another process would be.
constexpr char LockFileName[] = "vantrel.lock";
struct FolderLock {
    intptr_t handle = -1; // descriptor or HANDLE of the open lock file
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();
};
// 0 when taken. -1 when another holder has it (*busy true) or the lock file cannot be
// created (*busy false: the folder is missing or cannot be written).
int folder_lock(const std::string& dir, FolderLock* lock, bool* busy);
void folder_unlock(FolderLock* lock);
// The running process's id, for names no other process uses at the same time.
unsigned long process_id();

// Starts fn on a detached thread; aboveNormal raises its priority where the system allows.
int thread_start(std::function<void()> fn, bool aboveNormal);

// The calendar fields of a time in UTC; 0 or -1.
int clock_utc(time_t when, struct tm* fields);
// The calendar fields of a time in the local time zone; 0 or -1.
int clock_local(time_t when, struct tm* fields);

// The running program's module handle (HINSTANCE on Windows); nullptr elsewhere.
void* process_instance();
// Calls handler (which may only set a lock-free flag) on Ctrl+C and on a request to end.
void process_onInterrupt(void (*handler)(int signalNumber));
// Whether a USB device that cannot be opened lacks its driver (Windows) rather than the
// user's access right to it (a udev rule elsewhere).
bool usb_accessByDriver();
// Whether standard output is a pipe whose reading end has been closed; false elsewhere.
bool process_outputReaderGone();
