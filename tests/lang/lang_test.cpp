#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_state.h"
#include "platform/platform.h"

namespace {

std::string writeTemp(const std::string& name, const std::string& content) {
    std::string path = path_join(dir_current(), name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::unique_ptr<TextTable> load(const std::string& content) {
    auto table = std::make_unique<TextTable>();
    std::string path = writeTemp("lang_case.lng", content);
    EXPECT_EQ(lang_loadInto(table.get(), path.c_str()), 0);
    std::remove(path.c_str());
    return table;
}

struct LineCase {
    const char* line;
    const char* expected;
};

TEST(LangLoad, TakesTheTextBetweenTheMarks) {
    const LineCase cases[] = {
        {"Name=\"Hello\"", "Hello"},
        {"name=ABCD", "BC"},               // no quotation marks: first and last characters go
        {"name = \"Spaced\"", "\"Spaced"}, // the space is skipped instead of the mark
        {"name=", ""},
        {"name=X", ""},
        {"no equals sign", ""},
        {"a=\"x=y\"", "x=y"}, // only the first '=' counts
        {"=\"\"", ""},
        {"k=\"trailing \"", "trailing "},
    };
    for (const LineCase& c : cases) {
        auto table = load(std::string(c.line) + "\n");
        EXPECT_STREQ(table->slots[0], c.expected) << c.line;
    }
}

TEST(LangLoad, CommentsAndEmptyLinesTakeNoSlot) {
    auto table = load("; comment\r\n\r\nA=\"one\"\r\n;x=\"no\"\r\n\nB=\"two\"\r\nC\r\nD=\"four\"");
    EXPECT_STREQ(table->slots[0], "one");
    EXPECT_STREQ(table->slots[1], "two");
    EXPECT_STREQ(table->slots[2], "");     // a line without '=' still takes its slot
    EXPECT_STREQ(table->slots[3], "four"); // last line without line end: closing mark dropped
    EXPECT_STREQ(table->slots[4], "");
}

TEST(LangLoad, LongLinesAreReadIn999CharacterPieces) {
    std::string line = "N=\"" + std::string(1200 - 3, 'x');
    auto table = load(line + "\nNext=\"after\"\n");
    // First piece: 999 characters; the text skips "N=\"" and drops the piece's last character,
    // then is cut to 511.
    EXPECT_EQ(std::string(table->slots[0]), std::string(511, 'x'));
    EXPECT_STREQ(table->slots[1], ""); // the remaining 201 characters hold no '='
    EXPECT_STREQ(table->slots[2], "after");
}

TEST(LangLoad, TextsAreCutTo511Characters) {
    auto table = load("T=\"" + std::string(600, 'y') + "\"\n");
    EXPECT_EQ(std::strlen(table->slots[0]), 511u);
}

TEST(LangLoad, StopsAfterSlot255) {
    std::string content;
    for (int i = 0; i < 300; ++i)
        content += "S=\"" + std::to_string(i) + "\"\n";
    auto table = load(content);
    EXPECT_STREQ(table->slots[0], "0");
    EXPECT_STREQ(table->slots[255], "255");
}

TEST(LangLoad, MissingFileLeavesTheTableAsItWas) {
    TextTable table{};
    std::strcpy(table.slots[3], "kept");
    EXPECT_EQ(lang_loadInto(&table, path_join(dir_current(), "no-such.lng").c_str()), -1);
    EXPECT_STREQ(table.slots[3], "kept");
}

TEST(LangLoad, ShippedFilesFillEverySlotInUse) {
    for (const char* name : {"LangIt.lng", "LangEn.lng"}) {
        auto table = std::make_unique<TextTable>();
        std::string path = path_join(path_programDir(), name);
        ASSERT_EQ(lang_loadInto(table.get(), path.c_str()), 0) << path;
        for (int slot = 0; slot <= SlotLastInUse; ++slot)
            EXPECT_GT(std::strlen(table->slots[slot]), 0u) << name << " slot " << slot;
        EXPECT_STREQ(table->slots[SlotLastInUse + 1], "") << name;
        // Texts whose place is fixed by a template control keep to its Italian default's length.
        EXPECT_LE(std::strlen(table->slots[SlotNoPhone]), 28u) << name;
    }
}

// The order of a file's lines gives the slot; the names in front of '=' say which slot a
// line is meant for, so a line left out or put in twice shows here.
TEST(LangLoad, ShippedFilesNameEverySlotInOrder) {
    for (const char* name : {"LangIt.lng", "LangEn.lng"}) {
        std::ifstream in(path_join(path_programDir(), name), std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::string line;
        int slot = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == ';' || line == "\r")
                continue;
            EXPECT_EQ(line.substr(0, line.find('=')), lang_slotName(slot))
                << name << " line of slot " << slot;
            ++slot;
        }
        EXPECT_EQ(slot, SlotCountInUse) << name;
    }
}

// A file made for the window program holds its 52 texts only: where one of them says what a
// text of the command line says, the command line shows it before the built-in English.
TEST(LangLoad, WindowOnlyFileLendsItsTextsOfTheSameMeaning) {
    std::string content;
    for (int slot = 0; slot < 52; ++slot)
        content += std::string(lang_slotName(slot)) + "=\"W" + std::to_string(slot) + "\"\n";
    std::memset(&appState.texts, 0, sizeof appState.texts);
    ASSERT_EQ(lang_load(writeTemp("lang_window.lng", content).c_str()), 0);
    EXPECT_STREQ(appState.texts.slots[SlotCliNoFile], "W40");
    EXPECT_STREQ(appState.texts.slots[SlotCliNoTarget], "W37");
    EXPECT_STREQ(appState.texts.slots[SlotCliNoPhoneFound], "W11");
    // Beyond the window file's texts: English.
    EXPECT_STREQ(appState.texts.slots[SlotCliBadBlockSize], lang_englishText(SlotCliBadBlockSize));
    EXPECT_STREQ(appState.texts.slots[SlotCliRamLoader], lang_englishText(SlotCliRamLoader));
    // A file that has the command line's own text keeps it.
    for (int slot = 52; slot <= SlotCliNoFile; ++slot)
        content += std::string(lang_slotName(slot)) + "=\"C" + std::to_string(slot) + "\"\n";
    std::memset(&appState.texts, 0, sizeof appState.texts);
    ASSERT_EQ(lang_load(writeTemp("lang_window.lng", content).c_str()), 0);
    EXPECT_EQ(appState.texts.slots[SlotCliNoFile], "C" + std::to_string(SlotCliNoFile));
}

TEST(LangLoad, BuiltInEnglishIsTheShippedEnglishFile) {
    auto table = std::make_unique<TextTable>();
    ASSERT_EQ(lang_loadInto(table.get(), path_join(path_programDir(), "LangEn.lng").c_str()), 0);
    for (int slot = 0; slot <= SlotLastInUse; ++slot)
        EXPECT_STREQ(lang_englishText(slot), table->slots[slot]) << "slot " << slot;
}

TEST(LangLoad, EmptySlotsAndAMissingFileFallBackToEnglish) {
    struct Case {
        const char* content; // nullptr: no file at all
        int slot;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, 40, lang_englishText(40)},
        {nullptr, SlotLastInUse, lang_englishText(SlotLastInUse)},
        {"A=\"Uno\"\nB=\"\"\n", 0, "Uno"},
        {"A=\"Uno\"\nB=\"\"\n", 1, lang_englishText(1)}, // left empty by the file
        {"A=\"Uno\"\n", 23, lang_englishText(23)},       // beyond the file's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(no file)");
        std::memset(&appState.texts, 0, sizeof appState.texts);
        std::string path = c.content ? writeTemp("lang_fallback.lng", c.content)
                                     : path_join(dir_current(), "no-such.lng");
        EXPECT_EQ(lang_load(path.c_str()), c.content ? 0 : -1);
        EXPECT_STREQ(appState.texts.slots[c.slot], c.expected);
        EXPECT_GT(std::strlen(appState.texts.slots[c.slot]), 0u);
        if (c.content)
            std::remove(path.c_str());
    }
}

TEST(LangLoad, ItalianDefaultsMatchTheTemplates) {
    auto table = std::make_unique<TextTable>();
    ASSERT_EQ(lang_loadInto(table.get(), path_join(path_programDir(), "LangIt.lng").c_str()), 0);
    EXPECT_STREQ(table->slots[SlotUpdateTitle], "Aggiornamento");
    EXPECT_STREQ(table->slots[SlotStartUpdate], "Inizia aggiornamento");
    EXPECT_STREQ(table->slots[SlotUpdateFile], "File dell'aggiornamento:");
    EXPECT_STREQ(table->slots[SlotCurrentState], "Stato operazione corrente:");
    EXPECT_STREQ(table->slots[SlotNoPhone], "Nessun dispositivo connesso");
    EXPECT_STREQ(table->slots[SlotOptionsButton], "Opzioni");
    EXPECT_STREQ(table->slots[SlotCancel], "Annulla");
    EXPECT_STREQ(table->slots[SlotApply], "Applica");
    EXPECT_STREQ(table->slots[SlotLanguage], "Lingua:");
    EXPECT_STREQ(table->slots[SlotWriteSpeed],
                 "Velocit\xE0 scrittura:"); // single-byte text, as shown
}

} // namespace
