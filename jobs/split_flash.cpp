#include "jobs/split_flash.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/messages.h"
#include "superfile/layout.h"
#include "superfile/split.h"

namespace {

bool isSetFileName(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name == "codegroups.dat" ||
           (name.size() > 4 && name.compare(name.size() - 4, 4, ".smg") == 0);
}

// Removes the files of an image set that the split wrote since began: a half-written set
// must not pass for one, nor be left for the user to find.
void removeWrittenSet(const std::string& dir, std::filesystem::file_time_type began) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored) && isSetFileName(entry.path().filename().string()) &&
            entry.last_write_time(ignored) >= began)
            fs::remove(entry.path(), ignored);
    }
}

} // namespace

int job_splitFlashFile(const std::string& path, SplitFailure* reason) {
    SplitFailure why = SplitOk;
    bool shx = split_isShxName(path);
    // File times are coarse on some systems: a second's margin.
    auto began = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1);
    errno = 0;
    if ((shx ? shx_split(path, appState.workDir, &why) : sbf_split(path, appState.workDir, &why)) ==
        0) {
        if (shx)
            msg_log(SlotShxSplit);
        return 0;
    }
    if (why == SplitWriteFailed) {
        // A failure of this computer, named with the system's reason.
        int error = errno != 0 ? errno : EIO;
        removeWrittenSet(appState.workDir, began);
        if (reason)
            *reason = why;
        msg_errorText(msg_splitFailureText(why, shx, "", error).c_str());
        return -1;
    }
    // The superfile splitter has no messages of its own; a damaged file earns one so the
    // user learns that nothing of it reached the phone.
    if (reason)
        *reason = why;
    std::string text = msg_splitFailureText(why, shx, "");
    if (!text.empty() && (shx || why == SplitDamaged))
        msg_errorText(text.c_str());
    return -1;
}
