// Language files: one text per line, "name=" then a quotation mark, the text and a
// closing mark; the name is never read. Comments start with ';'.
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/app_state.h"
#include "platform/file.h"

namespace {

constexpr int PieceLength = 999;

// Reads like fgets with a 1000-byte buffer on a text-mode stream: up to 999 characters,
// or through the line feed; a carriage return before a line feed is part of the line end.
bool readPiece(FILE* in, std::string* piece) {
    piece->clear();
    int c;
    while (piece->size() < PieceLength && (c = std::fgetc(in)) != EOF) {
        if (c == '\r') {
            int next = std::fgetc(in);
            if (next == '\n') {
                c = '\n';
            } else if (next != EOF) {
                std::ungetc(next, in);
            }
        }
        piece->push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    return !piece->empty();
}

void takeText(const std::string& line, char* slot) {
    slot[0] = '\0';
    size_t eq = line.find('=');
    if (eq == std::string::npos || line.size() - eq - 1 < 2)
        return;
    // Skip '=' and the character after it (the opening quotation mark), drop the last one.
    size_t from = eq + 2;
    size_t length = line.size() - from - 1;
    if (length > TextSlotSize - 1)
        length = TextSlotSize - 1;
    std::memcpy(slot, line.data() + from, length);
    slot[length] = '\0';
}

} // namespace

int lang_loadInto(TextTable* table, const char* path) {
    File in = file_open(path, "rb");
    if (!in)
        return -1;
    std::string line;
    int slot = 0;
    while (slot < TextSlotCount && readPiece(in.get(), &line)) {
        if (line.back() == '\n')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        takeText(line, table->slots[slot]);
        ++slot;
    }
    return 0;
}

int lang_load(const char* path) {
    int result = lang_loadInto(&appState.texts, path);
    // No message may be an empty box or an empty line.
    lang_fillEmptySlots(&appState.texts);
    return result;
}

CheckWords lang_checkWords() {
    const auto& slots = appState.texts.slots;
    CheckWords words;
    words.line = slots[SlotCheckWordLine];
    words.offset = slots[SlotCheckWordOffset];
    words.error = slots[SlotCheckWordError];
    words.warning = slots[SlotCheckWordWarning];
    words.oneError = slots[SlotCheckOneError];
    words.errors = slots[SlotCheckErrors];
    words.oneWarning = slots[SlotCheckOneWarning];
    words.warnings = slots[SlotCheckWarnings];
    return words;
}
