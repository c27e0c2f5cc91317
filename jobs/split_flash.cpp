#include "jobs/split_flash.h"

#include "app/app_state.h"
#include "app/messages.h"
#include "superfile/split.h"

int job_splitFlashFile(const std::string& path, SplitFailure* reason) {
    SplitFailure why = SplitOk;
    bool shx = split_isShxName(path);
    if ((shx ? shx_split(path, appState.workDir, &why) : sbf_split(path, appState.workDir, &why)) ==
        0) {
        if (shx)
            msg_log(SlotShxSplit);
        return 0;
    }
    // The superfile splitter has no messages of its own; a damaged file earns one so the
    // user learns that nothing of it reached the phone.
    if (reason)
        *reason = why;
    int slot = msg_splitFailureSlot(why, shx);
    if (slot >= 0 && (shx || why == SplitDamaged))
        msg_error(static_cast<TextSlot>(slot));
    return -1;
}
