// Names of the language-text slots, made from the one list of texts (app/text_list.h). A
// language file holds one text per line and the order of its lines gives the slot.
#pragma once
#include "superfile/check.h"

enum TextSlot : int {
#define TEXT_SLOT(name, english) Slot##name,
#include "app/text_list.h"
#undef TEXT_SLOT
    SlotCountInUse, // one past the last slot the files hold
};

constexpr int SlotLastInUse = SlotCountInUse - 1;

// The file check's words, one slot per finding code: SlotCheckFirst + code - 1.
constexpr int SlotCheckFirst = SlotCheckNotFlashFile;
static_assert(SlotCheckUnreadable == SlotCheckFirst + CheckCodeEnd - 2,
              "one slot per finding code, in code order");
