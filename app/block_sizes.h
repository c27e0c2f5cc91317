// The write block sizes a job may use, in the order the Options dialog lists them: the one
// list behind the dialog, --block-size, the jobs' check and the settings' default.
#pragma once
#include <string>

#include "app/text_slots.h"

struct BlockSizeChoice {
    int bytes;
    TextSlot label; // the dialog's entry
};

inline constexpr BlockSizeChoice BlockSizeChoices[] = {
    {8192, SlotSpeedFast},
    {4096, SlotSpeedNormal},
    {1280, SlotSpeedSafe},
};
inline constexpr int BlockSizeChoiceCount = sizeof BlockSizeChoices / sizeof BlockSizeChoices[0];
// With nothing stored: the largest, the first of the list.
inline constexpr int DefaultBlockSize = BlockSizeChoices[0].bytes;

// Whether a job may write in blocks of this many bytes.
bool blocksize_isAllowed(int bytes);
// The sizes in list order, joined: ("8192 4096 1280") or, with a last separator " or ",
// ("8192, 4096 or 1280").
std::string blocksize_list(const char* separator, const char* lastSeparator);
