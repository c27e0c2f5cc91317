/*
 * Shows errors, warnings and log lines in the language table's texts through the window
 * operations, and builds texts that carry values or failure reasons. Every error passes through
 * msg_errorText. That function either shows the error at once or, while holding is on, gathers it
 * under a mutex. What is gathered goes out through msg_takeHeld, or as one box when holding is
 * turned off. msg_fillText replaces %1..%N markers, and msg_splitFailureText picks the words for a
 * failed split.
 */
#include "app/messages.h"

#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "app/app_state.h"
#include "app/ui_ops.h"

namespace {
const char* slotText(TextSlot slot) {
    return appState.texts.slots[slot];
}

// Guards holding and held, because workers and the window may report errors at the same time.
std::mutex heldLock;
bool holding = false;
std::string held;
} // namespace

void msg_errorText(const char* text) {
    {
        std::lock_guard<std::mutex> guard(heldLock);
        if (holding) {
            held += (held.empty() ? "" : "\n") + std::string(text);
            return;
        }
    }
    // Shown only after the lock is released, so a message box that waits for the user never blocks
    // another thread's error.
    ui_showMessage(text, slotText(SlotErrorCaption), MessageError);
}

void msg_holdErrors(bool hold) {
    std::string rest;
    {
        std::lock_guard<std::mutex> guard(heldLock);
        holding = hold;
        // Turning holding on keeps whatever is already held. Turning it off takes the text out
        // under the lock and shows it once the lock is released.
        if (!hold)
            rest.swap(held);
    }
    if (!rest.empty())
        ui_showMessage(rest.c_str(), slotText(SlotErrorCaption), MessageError);
}

std::string msg_takeHeld() {
    std::lock_guard<std::mutex> guard(heldLock);
    std::string text;
    text.swap(held);
    return text;
}

void msg_error(TextSlot slot) {
    msg_errorText(slotText(slot));
}

void msg_errorWithPath(TextSlot slot, const std::string& path, const char* tail) {
    std::string text = std::string(slotText(slot)) + " " + path + tail;
    msg_errorText(text.c_str());
}

void msg_warn(TextSlot slot) {
    ui_showMessage(slotText(slot), slotText(SlotWarningCaption), MessageWarning);
}

void msg_log(TextSlot slot) {
    ui_appendLog(slotText(slot));
}

namespace {
std::string withPath(TextSlot slot, const std::string& path) {
    return path.empty() ? std::string(slotText(slot)) : std::string(slotText(slot)) + " " + path;
}
} // namespace

std::string msg_splitFailureText(SplitFailure why, bool shx, const std::string& path,
                                 int systemError) {
    switch (why) {
    case SplitWriteFailed: {
        // A failure of this computer, not of the file.
        std::string text = withPath(SlotCliSetNotWritten, appState.workDir);
        return systemError != 0 ? text + ": " + std::strerror(systemError) : text;
    }
    case SplitNotSuperfile:
        return withPath(SlotNotSuperfile, path);
    case SplitDamaged:
        return withPath(SlotFileDamaged, path);
    case SplitCannotOpen: {
        if (path.empty())
            return shx ? slotText(SlotShxOpen) : "";
        // The plain reason when there is one: a folder, or no such file.
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
            return withPath(SlotCliFileIsFolder, path);
        if (!std::filesystem::exists(path, error))
            return withPath(SlotCliFileMissing, path);
        return withPath(shx ? SlotShxOpen : SlotCliFlashUnreadable, path);
    }
    default:
        return "";
    }
}

std::string msg_fillText(const char* text, const std::string* const* args, int count) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // A digit beyond count stays literal: with count 4, "%5" and "%0" are copied unchanged,
        // and a '%' at the end meets the terminator and is kept.
        if (p[0] == '%' && p[1] >= '1' && p[1] < '1' + count) {
            out += *args[p[1] - '1'];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string msg_fill(TextSlot slot, const std::string& a1, const std::string& a2,
                     const std::string& a3, const std::string& a4) {
    const std::string* args[] = {&a1, &a2, &a3, &a4};
    return msg_fillText(slotText(slot), args, 4);
}
