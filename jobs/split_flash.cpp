#include "jobs/split_flash.h"

#include "jobs/job_messages.h"
#include "superfile/split.h"
#include "ui/app_state.h"

namespace {
constexpr int SlotShxSplit = 13;
constexpr int SlotShxCannotOpen = 24;
constexpr int SlotShxNotSuperfile = 25;
} // namespace

int job_splitFlashFile(const std::string& path) {
    SplitFailure why = SplitOk;
    if (split_isShxName(path)) {
        if (shx_split(path, appState.workDir, &why) == 0) {
            job_log(SlotShxSplit);
            return 0;
        }
        if (why == SplitCannotOpen)
            job_error(SlotShxCannotOpen);
        else if (why == SplitNotSuperfile)
            job_error(SlotShxNotSuperfile);
        else if (why == SplitDamaged)
            job_error(SlotFileDamaged);
        return -1;
    }
    if (sbf_split(path, appState.workDir, &why) == 0)
        return 0;
    // The superfile splitter has no messages of its own; a damaged file earns one so the
    // user learns that nothing of it reached the phone.
    if (why == SplitDamaged)
        job_error(SlotFileDamaged);
    return -1;
}
