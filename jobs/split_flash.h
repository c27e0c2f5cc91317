// The update's split step: a flash file into the image set of appState.workDir,
// with the splitter's reasons turned into messages.
#pragma once
#include <string>

#include "superfile/split.h"

// Splits with the splitter that fits the name; 0 when the set was written, otherwise -1
// after the messages that name the reason (the caller adds its own warning), with the
// reason in *why when why is given.
int job_splitFlashFile(const std::string& path, SplitFailure* why = nullptr);
