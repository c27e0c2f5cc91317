#include "jobs/file_check.h"

#include <atomic>

#include "superfile/check.h"
#include "app/app_state.h"
#include "app/messages.h"
#include "app/ui_ops.h"

namespace {
std::atomic<bool> forceWrite{false};

std::string findingLines(const CheckReport& report) {
    std::string text;
    int listed = 0;
    for (const CheckFinding& finding : report.findings) {
        if (finding.severity != CheckError || listed == FileCheckListed)
            continue;
        text += "\n" + check_formatFinding(report, finding);
        ++listed;
    }
    return text + "\n" + check_formatCounts(report);
}
} // namespace

void filecheck_setForce(bool force) {
    forceWrite = force;
}

int filecheck_beforeUpdate(const std::string& path) {
    CheckReport report;
    if (check_flashFile(path, &report) == 0)
        return 0;
    if (forceWrite) {
        ui_appendLog((appState.texts.slots[SlotFileCheckForced] + findingLines(report)).c_str());
        return 0;
    }
    std::string text = appState.texts.slots[SlotFileCheckFailed] + findingLines(report);
    msg_errorText(text.c_str());
    return -1;
}
