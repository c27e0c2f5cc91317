// The built-in English: what a slot shows when the language file leaves it empty and holds
// no text of the same meaning, or when no language file can be read.
#include <cstdio>
#include <cstring>

#include "app/app_state.h"

namespace {

const char* const EnglishTexts[] = {
#define TEXT_SLOT(name, english) english,
#include "app/text_list.h"
#undef TEXT_SLOT
};

const char* const SlotNames[] = {
#define TEXT_SLOT(name, english) #name,
#include "app/text_list.h"
#undef TEXT_SLOT
};

// Texts of the command line whose meaning a window text already says: a language file made
// for the window program (its 52 slots) still speaks its own language there.
const struct {
    TextSlot empty;
    TextSlot sameMeaning;
} SameMeaning[] = {
    {SlotCliNoFile, SlotUpdateNoFile},           {SlotCliNoTarget, SlotBackupNoFile},
    {SlotCliNoPhoneFound, SlotNoPhone},          {SlotCliUsbMissing, SlotUsbMissing},
    {SlotCliPhoneNotOpened, SlotPhoneNotOpened}, {SlotCliBadBlockSize, SlotBadBlockSize},
};

} // namespace

const char* lang_englishText(int slot) {
    if (slot < 0 || slot > SlotLastInUse)
        return "";
    return EnglishTexts[slot];
}

const char* lang_slotName(int slot) {
    if (slot < 0 || slot > SlotLastInUse)
        return "";
    return SlotNames[slot];
}

void lang_fillEmptySlots(TextTable* table) {
    for (const auto& pair : SameMeaning)
        if (table->slots[pair.empty][0] == '\0') // two slots of one size: the text fits
            std::memcpy(table->slots[pair.empty], table->slots[pair.sameMeaning], TextSlotSize);
    for (int slot = 0; slot <= SlotLastInUse; ++slot)
        if (table->slots[slot][0] == '\0')
            std::snprintf(table->slots[slot], TextSlotSize, "%s", EnglishTexts[slot]);
}
