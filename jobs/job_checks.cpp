/*
 * Each check returns 0 when its value passes. Otherwise it shows its error, naming the path when
 * the path is too long, and returns -1.
 */
#include "jobs/job_checks.h"

#include "app/app_state.h"
#include "app/block_sizes.h"
#include "app/messages.h"
#include "jobs/job_messages.h"
#include "platform/platform.h"

int job_checkBlockSize(int blockSize) {
    if (blocksize_isAllowed(blockSize))
        return 0;
    msg_error(SlotBadBlockSize);
    return -1;
}

int job_checkPath(const std::string& path) {
    if (path.size() <= path_maxLength())
        return 0;
    msg_errorWithPath(SlotPathTooLong, path);
    return -1;
}
