// What the page calls in the core. The page runs one call at a time: a call that waits
// on the phone (ASYNCIFY) finishes before the next one starts.
#include <emscripten.h>

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/ui_ops.h"
#include "jobs/backup.h"
#include "jobs/split_flash.h"
#include "jobs/update.h"
#include "link/monitor.h"
#include "link/transport.h"
#include "platform/platform.h"
#include "superfile/catalogue.h"
#include "superfile/check.h"
#include "superfile/convert.h"
#include "superfile/info.h"

namespace {

// The text of the last call that gives one (findings, info, a reason).
std::string result;

std::string hex8(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

extern "C" {

// Settings and the language file, with the files in folder (the installation folder
// and the work folder of the page, in its in-memory file system).
EMSCRIPTEN_KEEPALIVE int web_start(const char* folder) {
    dir_setCurrent(folder);
    app_loadSettings();
    appState.installPath = folder;
    appState.workDir = folder;
    flash_init();
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_text(int slot) {
    return slot >= 0 && slot < TextSlotCount ? appState.texts.slots[slot] : "";
}

// The slot of a text by its name in the language files; -1 when there is none.
EMSCRIPTEN_KEEPALIVE int web_slot(const char* name) {
    static const char* const names[] = {
#define TEXT_SLOT(slotName, english) #slotName,
#include "app/text_list.h"
#undef TEXT_SLOT
    };
    for (int slot = 0; slot < static_cast<int>(sizeof names / sizeof names[0]); ++slot)
        if (std::strcmp(names[slot], name) == 0)
            return slot;
    return -1;
}

// Loads a language file in place of the texts shown now; 0 or -1.
EMSCRIPTEN_KEEPALIVE int web_loadLanguage(const char* path) {
    std::memset(&appState.texts, 0, sizeof appState.texts);
    return lang_load(path);
}

EMSCRIPTEN_KEEPALIVE int web_writeSpeed() {
    return appState.writeSpeed;
}

EMSCRIPTEN_KEEPALIVE int web_verify() {
    return appState.verifyAfterWrite ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_setOptions(int writeSpeed, int verify) {
    appState.writeSpeed = writeSpeed;
    appState.verifyAfterWrite = verify != 0;
}

// One pass of the monitor: 0 no phone, 1 a phone connected, 2 a phone that cannot be
// opened. Asks the versions when asked to.
EMSCRIPTEN_KEEPALIVE int web_poll(int askVersion) {
    if (!flash_findDevice(FlashVendorId, FlashProductId)) {
        flash_closeHandle(false);
        ui_setStatus(0, appState.texts.slots[SlotNoPhone]);
        ui_setStatus(1, nullptr);
        return 0;
    }
    if (!appState.phoneConnected) {
        if (!flash_connect())
            return 2;
        appState.phoneConnected = true;
        ui_setStatus(0, appState.texts.slots[SlotPhoneAttached]);
        askVersion = 1;
    }
    if (askVersion)
        flash_readVersion();
    return 1;
}

// The phone has left (the page saw its disconnect): forget the handle.
EMSCRIPTEN_KEEPALIVE void web_phoneLeft() {
    flash_closeHandle(false);
}

EMSCRIPTEN_KEEPALIVE int web_phoneConnected() {
    return appState.phoneConnected ? 1 : 0;
}

// The job's outcome kind: 0 done, anything else not done.
EMSCRIPTEN_KEEPALIVE int web_update(const char* flashFile) {
    return update_run(flashFile, appState.writeSpeed).kind;
}

// rowMask: bit n for row n of the code-group list.
EMSCRIPTEN_KEEPALIVE int web_backup(const char* outFile, int rowMask) {
    BackupRows rows{};
    for (int i = 0; i < OfferedRowCount; ++i)
        rows.ticked[i] = (rowMask >> i) & 1;
    return backup_run(outFile, rows, appState.writeSpeed).kind;
}

// The check alone: the error count (0: the file may be written), the findings in
// web_result, one a line, the counts last.
EMSCRIPTEN_KEEPALIVE int web_check(const char* path) {
    CheckReport report;
    check_flashFile(path, &report);
    result.clear();
    // In the words of the language file, as the command line and the window say them.
    CheckWords words = lang_checkWords();
    for (const CheckFinding& finding : report.findings)
        result +=
            check_formatFinding(report, finding,
                                appState.texts.slots[SlotCheckFirst + finding.code - 1], words) +
            "\n";
    result += check_formatCounts(report, words);
    return report.errors;
}

// The images of a flash file, one a line: address, length, check value; -1 when it
// cannot be read.
EMSCRIPTEN_KEEPALIVE int web_info(const char* path) {
    FlashFileInfo info;
    SplitFailure failure{};
    result.clear();
    if (flashfile_info(path, &info, &failure) != 0)
        return -1;
    for (const ImageInfo& image : info.images) {
        char line[96];
        std::snprintf(line, sizeof line, "%s %10u 0x%04X%s\n", hex8(image.address).c_str(),
                      image.length, image.checksum,
                      image.descriptor == DescriptorDiffers ? " !" : "");
        result += line;
    }
    return static_cast<int>(info.images.size());
}

EMSCRIPTEN_KEEPALIVE int web_convert(const char* inPath, const char* outPath) {
    result.clear();
    ConvertFailure why = ConvertOk;
    if (convert_file(inPath, outPath, &why) == 0)
        return 0;
    result = appState.texts.slots[why == ConvertCannotRead      ? SlotCliConvertUnreadable
                                  : why == ConvertCannotConvert ? SlotCliConvertFailed
                                                                : SlotCliConvertUnwritable];
    return -1;
}

// The update's split step alone, into the page's work folder; 0 or -1.
EMSCRIPTEN_KEEPALIVE int web_split(const char* path) {
    return job_splitFlashFile(path);
}

EMSCRIPTEN_KEEPALIVE const char* web_result() {
    return result.c_str();
}

// The rows of the code-group list, one a line: label, start, end.
EMSCRIPTEN_KEEPALIVE const char* web_groupRows() {
    result.clear();
    for (int row = 0; row < OfferedRowCount; ++row) {
        const CodeGroup& group = CodeGroupCatalogue[OfferedGroups[row]];
        result += std::string(group.label ? group.label : "") + "\t" + hex8(group.start) + "\t" +
                  hex8(catalogue_lastAddress(group)) + "\n";
    }
    return result.c_str();
}

} // extern "C"
