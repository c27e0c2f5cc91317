// Messages from the language texts, shown through the window operations: the one way a
// failure or a step leaves the link and the jobs. A failure is shown where it is detected;
// callers higher up only stop.
#pragma once
#include <string>

#include "app/text_slots.h"
#include "superfile/split.h"

// The text under the error caption (SlotErrorCaption), error icon.
void msg_errorText(const char* text);
// A slot's text under the error caption, error icon.
void msg_error(TextSlot slot);
// A slot's text, a space, the path and the tail under the error caption, error icon.
void msg_errorWithPath(TextSlot slot, const std::string& path, const char* tail = "");
// A slot's text under the warning caption (SlotWarningCaption), warning icon.
void msg_warn(TextSlot slot);
// A slot's text as a new line of the log.
void msg_log(TextSlot slot);

// The slot whose text names why a split failed, or -1 when no language text names the
// reason (a flash file that cannot be read as a superfile, an image set that cannot be
// written): the caller words those itself.
int msg_splitFailureSlot(SplitFailure why, bool shx);
