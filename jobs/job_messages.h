// Messages of the jobs, shown through the window operations from language slots.
#pragma once
#include <string>

// Slot text under the warning caption (slot 36), warning icon.
void job_warn(int slot);
// Slot text under the error caption (slot 23), error icon.
void job_error(int slot);
// Slot text, a space and a path under the error caption, error icon.
void job_errorWithPath(int slot, const std::string& path);
void job_log(int slot);
