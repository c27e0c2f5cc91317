/*
 * Gives a command-line job its work folder and decides at the end whether a private one stays.
 * jobfolder_prepare fills a JobFolder and publishes its path to appState.workDir. When the
 * JobFolder is destroyed, a private folder is removed unless jobfolder_keepWork has set keep,
 * which it does only when the folder holds something besides the lock.
 */
#include "cli/job_folder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "cli/cli_texts.h"
#include "cli/folders.h"
#include "cli/output.h"
#include "platform/platform.h"

namespace {

// Whether a folder holds anything besides its lock: what a message may point the user to.
bool holdsWork(const std::string& dir) {
    // The error_code overload makes a missing or unreadable folder give an empty loop, so such a
    // folder counts as holding nothing and is not kept.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error))
        if (entry.path().filename() != LockFileName)
            return true;
    return false;
}

} // namespace

JobFolder::~JobFolder() {
    if (isPrivate && !keep)
        folders_removeWorkDir(path);
}

int jobfolder_prepare(const CliOptions& options, JobFolder* work) {
    if (!options.workDir.empty()) {
        work->path = options.workDir;
    } else {
        work->path = folders_makePrivateWorkDir();
        work->isPrivate = !work->path.empty();
        if (work->path.empty()) {
            ui_showMessage(cli_text(SlotCliSetNotWritten), cli_text(SlotErrorCaption),
                           MessageError);
            return ExitRefused;
        }
    }
    appState.workDir = work->path;
    return ExitDone;
}

void jobfolder_keepWork(JobFolder* work) {
    if (!work->isPrivate || !holdsWork(work->path))
        return;
    work->keep = true;
    output_line(stderr, std::string(cli_text(SlotCliWorkKept)) + " " + work->path);
}
