/*
 * Gives the command line its texts by slot, taking the loaded language text when it is non-empty
 * and the built-in English otherwise, and fills placeholders through the shared message filler.
 */
#include "cli/cli_texts.h"

#include "app/app_state.h"
#include "app/messages.h"

const char* cli_text(int slot) {
    // A slot outside the table gives an empty string instead of reading past it.
    if (slot < 0 || slot >= TextSlotCount)
        return "";
    const char* loaded = appState.texts.slots[slot];
    if (loaded[0] != '\0')
        return loaded;
    return lang_englishText(slot);
}

std::string cli_format(int slot, const std::string& a1, const std::string& a2,
                       const std::string& a3, const std::string& a4, const std::string& a5) {
    const std::string* args[] = {&a1, &a2, &a3, &a4, &a5};
    return msg_fillText(cli_text(slot), args, 5);
}
