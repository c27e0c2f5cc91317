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
        for (int slot = 0; slot < SlotCliEnd; ++slot)
            EXPECT_GT(std::strlen(table->slots[slot]), 0u) << name << " slot " << slot;
        EXPECT_STREQ(table->slots[SlotCliEnd], "") << name;
        // Texts whose place is fixed by a template control keep to its Italian default's length.
        EXPECT_LE(std::strlen(table->slots[SlotNoPhone]), 28u) << name;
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
