/*
 * Checks a block size against the shared list of choices, and joins the list's sizes into one line
 * of text.
 */
#include "app/block_sizes.h"

bool blocksize_isAllowed(int bytes) {
    for (const BlockSizeChoice& choice : BlockSizeChoices)
        if (choice.bytes == bytes)
            return true;
    return false;
}

std::string blocksize_list(const char* separator, const char* lastSeparator) {
    std::string text;
    for (int i = 0; i < BlockSizeChoiceCount; ++i) {
        // Only the final size gets the last separator: ", " and " or " give "8192, 4096 or 1280".
        if (i > 0)
            text += i == BlockSizeChoiceCount - 1 ? lastSeparator : separator;
        text += std::to_string(BlockSizeChoices[i].bytes);
    }
    return text;
}
