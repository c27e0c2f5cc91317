#include "jobs/file_check.h"

#include <atomic>

#include "superfile/check.h"
#include "app/app_state.h"
#include "app/ui_ops.h"

namespace {
constexpr int CaptionError = 23;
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
    // What to do comes last, under the findings.
    std::string text = appState.texts.slots[SlotFileCheckFailed] + findingLines(report) + "\n" +
                       appState.texts.slots[SlotDamagedAdvice];
    ui_showMessage(text.c_str(), appState.texts.slots[CaptionError], MessageError);
    return -1;
}
