// Messages of the jobs, shown through the window operations from language slots.
#pragma once
#include <string>

#include "app/text_slots.h"

// Slot text under the warning caption (SlotWarningCaption), warning icon.
void job_warn(TextSlot slot);
// Slot text under the error caption (SlotErrorCaption), error icon.
void job_error(TextSlot slot);
// Slot text, a space and a path under the error caption, error icon.
void job_errorWithPath(TextSlot slot, const std::string& path);
void job_log(TextSlot slot);
