#include "jobs/split_flash.h"

#include "app/app_state.h"
#include "jobs/job_messages.h"
#include "superfile/split.h"

int job_splitFlashFile(const std::string& path) {
    SplitFailure why = SplitOk;
    if (split_isShxName(path)) {
        if (shx_split(path, appState.workDir, &why) == 0) {
            job_log(SlotShxSplit);
            return 0;
        }
        if (why == SplitCannotOpen)
            job_error(SlotShxOpen);
        else if (why == SplitNotSuperfile)
            job_error(SlotNotSuperfile);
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
