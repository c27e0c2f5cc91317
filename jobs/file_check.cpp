/*
 * Decides whether a flash file may be written. A file at the same path that passed before, with
 * the same size and write time, is let through without a new read. Otherwise check_flashFile runs,
 * and a pass is remembered. A failing file is logged and let through when force is set. Without
 * force, it is refused with one error box that lists findings and advice. The remembered pass sits
 * behind a mutex because the command line and the job may both check.
 */
#include "jobs/file_check.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"
#include "superfile/check.h"

namespace {
std::atomic<bool> forceWrite{false};

// The last file that passed, as it stood then: the command line checks before its wait
// for the phone and the job again before its own; the second time costs no read.
struct Passed {
    std::mutex lock;
    std::string path;
    uintmax_t size = 0;
    std::filesystem::file_time_type written{};
} passed;

// False when either the size or the write time cannot be read, and such a file never counts as
// passed.
bool stamp(const std::string& path, uintmax_t* size, std::filesystem::file_time_type* written) {
    std::error_code error;
    *size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    *written = std::filesystem::last_write_time(path, error);
    return !error;
}

bool passedBefore(const std::string& path) {
    uintmax_t size;
    std::filesystem::file_time_type written;
    std::lock_guard<std::mutex> guard(passed.lock);
    // An empty remembered path matches nothing, so nothing passes before the first check.
    return !passed.path.empty() && passed.path == path && stamp(path, &size, &written) &&
           size == passed.size && written == passed.written;
}

void rememberPassed(const std::string& path) {
    std::lock_guard<std::mutex> guard(passed.lock);
    // Cleared first, so a file whose stamp cannot be read leaves no earlier file remembered.
    passed.path.clear();
    if (stamp(path, &passed.size, &passed.written))
        passed.path = path;
}

std::string findingLines(const CheckReport& report) {
    std::string text;
    int listed = 0;
    for (const CheckFinding& finding : report.findings) {
        // Only errors are listed, at most FileCheckListed of them; every finding is counted in the
        // closing line.
        if (finding.severity != CheckError || listed == FileCheckListed)
            continue;
        // Finding code 1 takes the text at SlotCheckFirst, code 2 the one after it, and so on.
        text += "\n" + check_formatFinding(report, finding,
                                           appState.texts.slots[SlotCheckFirst + finding.code - 1],
                                           lang_checkWords());
        ++listed;
    }
    return text + "\n" + check_formatCounts(report, lang_checkWords());
}
} // namespace

void filecheck_setForce(bool force) {
    forceWrite = force;
}

int filecheck_beforeUpdate(const std::string& path) {
    if (passedBefore(path))
        return 0;
    CheckReport report;
    if (check_flashFile(path, &report) == 0) {
        rememberPassed(path);
        return 0;
    }
    if (forceWrite) {
        // A forced file is not remembered, so the next call checks it again.
        ui_appendLog((appState.texts.slots[SlotFileCheckForced] + findingLines(report)).c_str());
        return 0;
    }
    // What to do comes last, under the findings.
    std::string text = appState.texts.slots[SlotFileCheckFailed] + findingLines(report) + "\n" +
                       appState.texts.slots[SlotDamagedAdvice];
    msg_errorText(text.c_str());
    return -1;
}
