// Folder locks and the process id on Windows.
#include <windows.h>

#include "platform/platform.h"

int folder_lock(const std::string& dir, FolderLock* lock, bool* busy) {
    *busy = false;
    // Any lock this holder already had is let go first.
    folder_unlock(lock);
    std::string path = path_join(dir, LockFileName);
    // OPEN_ALWAYS creates or opens the lock file; the wide share mode lets other holders open it
    // too, so exclusion comes from LockFileEx alone.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    OVERLAPPED at{};
    // Locks one byte at offset 0, failing at once instead of waiting; ERROR_LOCK_VIOLATION means
    // another holder has it.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        *busy = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(file);
        return -1;
    }
    // Closing this handle in folder_unlock releases the lock.
    lock->handle = reinterpret_cast<intptr_t>(file);
    return 0;
}

void folder_unlock(FolderLock* lock) {
    if (lock->handle != -1)
        CloseHandle(reinterpret_cast<HANDLE>(lock->handle));
    lock->handle = -1;
}

FolderLock::~FolderLock() {
    folder_unlock(this);
}

unsigned long process_id() {
    return GetCurrentProcessId();
}
