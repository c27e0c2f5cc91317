#include "jobs/work_folder.h"

#include <filesystem>
#include <system_error>

#include "jobs/job_messages.h"
#include "app/app_state.h"
#include "app/messages.h"

int job_takeWorkFolder(const std::string& dir, FolderLock* lock) {
    // Made here, by a command that works in it, and by no other; one that cannot be made
    // is refused below, with its path.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    bool busy = false;
    if (folder_lock(dir, lock, &busy) == 0)
        return 0;
    msg_errorWithPath(busy ? SlotFolderBusy : SlotFolderUnusable, dir);
    return -1;
}
