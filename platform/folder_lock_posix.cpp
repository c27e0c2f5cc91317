// Folder locks and the process id on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

// flock, not fcntl: its locks belong to the open file, so two holders in one process
// exclude each other too, and the lock goes with the descriptor when the process dies.
int folder_lock(const std::string& dir, FolderLock* lock, bool* busy) {
    *busy = false;
    folder_unlock(lock);
    std::string path = path_join(dir, LockFileName);
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *busy = errno == EWOULDBLOCK;
        close(fd);
        return -1;
    }
    lock->handle = fd;
    return 0;
}

void folder_unlock(FolderLock* lock) {
    if (lock->handle >= 0)
        close(static_cast<int>(lock->handle));
    lock->handle = -1;
}

FolderLock::~FolderLock() {
    folder_unlock(this);
}

unsigned long process_id() {
    return static_cast<unsigned long>(getpid());
}
