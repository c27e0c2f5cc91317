// The window operations on the page: each hands its texts to the page's script
// (Module.vantrelUi in web/app.js), which decodes them from the language file's code page.
#include <emscripten.h>

#include "app/ui_ops.h"

EM_JS(void, webAppendLog, (const char* text), { Module.vantrelUi.appendLog(Module.cpText(text)); });
EM_JS(void, webSetProgress, (int percent), { Module.vantrelUi.setProgress(percent); });
EM_JS(void, webSetGroupProgress, (int row, const char* text),
      { Module.vantrelUi.setGroupProgress(row, Module.cpText(text)); });
// Gives the C side a plain 1 or 0, since the script's answer may be any truthy value;
// ui_isGroupTicked turns it back into a bool.
EM_JS(int, webIsGroupTicked, (int row), { return Module.vantrelUi.isGroupTicked(row) ? 1 : 0; });
// A null text becomes an empty string on the page instead of going through cpText, so passing
// nullptr clears that status part.
EM_JS(void, webSetStatus, (int part, const char* text),
      { Module.vantrelUi.setStatus(part, text ? Module.cpText(text) : ""); });
EM_JS(void, webShowMessage, (const char* text, const char* caption, int kind),
      { Module.vantrelUi.showMessage(Module.cpText(text), Module.cpText(caption), kind); });
EM_JS(void, webSetJobRunning, (int running), { Module.vantrelUi.setJobRunning(!!running); });

void ui_appendLog(const char* text) {
    webAppendLog(text);
}

void ui_setProgress(int percent) {
    webSetProgress(percent);
}

void ui_setGroupProgress(int row, const char* text) {
    webSetGroupProgress(row, text);
}

bool ui_isGroupTicked(int row) {
    return webIsGroupTicked(row) != 0;
}

void ui_setStatus(int part, const char* text) {
    webSetStatus(part, text);
}

void ui_showMessage(const char* text, const char* caption, MessageKind kind) {
    // MessageKind crosses to the script as its integer value, so the script must number the kinds
    // the same way.
    webShowMessage(text, caption, static_cast<int>(kind));
}

void ui_setJobRunning(bool running) {
    // The flag travels as 1 or 0, and the script's !! makes it a boolean again.
    webSetJobRunning(running ? 1 : 0);
}
