#include "jobs/work_folder.h"

#include "jobs/job_messages.h"
#include "app/app_state.h"
#include "app/messages.h"

int job_takeWorkFolder(const std::string& dir, FolderLock* lock) {
    bool busy = false;
    if (folder_lock(dir, lock, &busy) == 0)
        return 0;
    msg_errorWithPath(busy ? SlotFolderBusy : SlotFolderUnusable, dir);
    return -1;
}
