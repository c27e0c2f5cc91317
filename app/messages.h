// Messages from the language texts, shown through the window operations: the one way a
// failure or a step leaves the link and the jobs. A failure is shown where it is detected;
// callers higher up only stop.
#pragma once
#include <string>

#include "app/text_slots.h"
#include "superfile/split.h"

// The text under the error caption (SlotErrorCaption), error icon; held instead while
// msg_holdErrors is on.
void msg_errorText(const char* text);
// While a job owns the phone, the errors found below it are held, so that the job's word
// on where it stopped and what to do shows with them in one box (msg_takeHeld). Turning
// it off shows what is still held, as one box.
void msg_holdErrors(bool hold);
// The held error texts, one a line ("" when none), forgotten here.
std::string msg_takeHeld();
// A slot's text under the error caption, error icon.
void msg_error(TextSlot slot);
// A slot's text, a space, the path and the tail under the error caption, error icon.
void msg_errorWithPath(TextSlot slot, const std::string& path, const char* tail = "");
// A slot's text under the warning caption (SlotWarningCaption), warning icon.
void msg_warn(TextSlot slot);
// A slot's text as a new line of the log.
void msg_log(TextSlot slot);

// A slot's text with %1..%4 replaced by the arguments (a '%' before any other character
// stays as it is), so that a language file orders the words round the values.
std::string msg_fill(TextSlot slot, const std::string& a1 = "", const std::string& a2 = "",
                     const std::string& a3 = "", const std::string& a4 = "");
// The same for any text: %1..%N replaced by args[0..count-1], any other '%' kept.
std::string msg_fillText(const char* text, const std::string* const* args, int count);

// Why a flash file could not be split or read, in the same words for the window, the
// command line and the jobs. With a path (the command line names what it was given): the
// reason, then the path; a file that cannot be opened is first called a folder or missing
// when it is one. Without a path (the window shows the file in its field): the reason
// alone, "" for a superfile that cannot be opened, which no text names. An image set that
// cannot be written names the work folder and the system's reason (systemError, 0 for none).
std::string msg_splitFailureText(SplitFailure why, bool shx, const std::string& path,
                                 int systemError = 0);
