// Which language a run speaks, and the texts it speaks in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "cli/cli_texts.h"
#include "cli/language.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_bytes.h"

namespace {

// The table shows the precedence: --language beats the settings' Language, which beats the locale.
// The short codes "en" and "it" match in any case and become LangEn.lng and LangIt.lng, while
// other names and paths pass through unchanged. From the locale, only an Italian language part
// selects LangIt.lng. Every other locale, including "C", "POSIX" and an empty one, falls back to
// English.
TEST(CliLanguage, ChoiceTable) {
    struct Case {
        const char* option;
        const char* setting;
        const char* locale;
        const char* file;
    } cases[] = {
        // The locale decides when nothing else does.
        {"", "", "it_IT.UTF-8", "LangIt.lng"},
        {"", "", "it_CH", "LangIt.lng"},
        {"", "", "it", "LangIt.lng"},
        {"", "", "IT_it.utf8", "LangIt.lng"},
        {"", "", "en_GB.UTF-8", "LangEn.lng"},
        {"", "", "de_DE.UTF-8", "LangEn.lng"},
        {"", "", "C", "LangEn.lng"},
        {"", "", "", "LangEn.lng"},
        {"", "", "POSIX", "LangEn.lng"},
        // The settings' Language beats the locale.
        {"", "LangIt.lng", "en_US.UTF-8", "LangIt.lng"},
        {"", "Mine.lng", "it_IT.UTF-8", "Mine.lng"},
        // --language beats both, in each of its forms.
        {"en", "LangIt.lng", "it_IT.UTF-8", "LangEn.lng"},
        {"IT", "LangEn.lng", "en_US.UTF-8", "LangIt.lng"},
        {"Mine.lng", "LangIt.lng", "it_IT", "Mine.lng"},
        {"/opt/lang/Mine.lng", "", "it_IT", "/opt/lang/Mine.lng"},
        {"./Mine.lng", "", "", "./Mine.lng"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(language_fileFor(c.option, c.setting, c.locale), c.file)
            << c.option << " | " << c.setting << " | " << c.locale;
    // A name that holds a '/' or '\' separator counts as a path; a bare file name does not.
    EXPECT_TRUE(language_isPath("./Mine.lng"));
    EXPECT_TRUE(language_isPath("lang\\Mine.lng"));
    EXPECT_FALSE(language_isPath("Mine.lng"));
}

// The first non-empty value among LC_ALL, LC_MESSAGES and LANG is returned. A variable set to an
// empty string is skipped like an unset one, and an empty result comes back when all three are
// empty.
TEST(CliLanguage, LocaleVariablesInTheirOrder) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* wanted;
    } cases[] = {
        {"it_IT.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "it_IT.UTF-8"},
        {"", "it_IT.UTF-8", "en_US.UTF-8", "it_IT.UTF-8"},
        {"", "", "it_IT", "it_IT"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        setenv("LC_ALL", c.all, 1);
        setenv("LC_MESSAGES", c.messages, 1);
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(language_localeName(), c.wanted);
    }
    // The variables are cleared so the last case's values do not reach later tests.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
}

// Bytes from 0xA0 up become two-byte UTF-8, so 0xE0 gives C3 A0. The 0x80 to 0x9F range becomes
// the Windows-1252 characters, three bytes each, so 0x80 gives E2 82 AC. ASCII passes through
// unchanged.
TEST(CliLanguage, Windows1252BecomesUtf8) {
    EXPECT_EQ(language_cp1252ToUtf8("Velocit\xE0"), "Velocit\xC3\xA0");
    EXPECT_EQ(language_cp1252ToUtf8("pi\xF9 \xE8"), "pi\xC3\xB9 \xC3\xA8");
    EXPECT_EQ(language_cp1252ToUtf8("\x80 \x85 \x92"), "\xE2\x82\xAC \xE2\x80\xA6 \xE2\x80\x99");
    // Bytes the code page leaves undefined are replaced, not passed on as broken UTF-8.
    EXPECT_EQ(language_cp1252ToUtf8("\x81\x9D"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(language_cp1252ToUtf8("plain"), "plain");

    // A slot full of two-byte characters is cut between characters.
    auto* table = new TextTable{};
    // TextSlotSize - 1 bytes of 0xE8 fill the slot up to its terminator, and each byte needs two
    // bytes in UTF-8. The converted text must therefore be cut, and it is cut after a whole
    // character. For a 256-byte slot, 127 characters make 254 bytes, which is TextSlotSize - 2 and
    // ends in a complete C3 A8.
    std::string full(TextSlotSize - 1, '\xE8');
    std::snprintf(table->slots[3], TextSlotSize, "%s", full.c_str());
    std::snprintf(table->slots[4], TextSlotSize, "%s", "Velocit\xE0");
    language_tableToUtf8(table);
    std::string cut = table->slots[3];
    EXPECT_EQ(cut.size(), size_t(TextSlotSize - 2));
    EXPECT_EQ(cut.substr(cut.size() - 2), "\xC3\xA8");
    // Each slot is converted on its own, so the cut in slot 3 leaves slot 4 whole.
    EXPECT_STREQ(table->slots[4], "Velocit\xC3\xA0");
    delete table;
}

// Slots of the command line in a language file, as loaded.
std::vector<std::string> cliSlots(const std::string& file) {
    // The file is loaded from VANTREL_LANG_DIR. The slots from SlotCliUsage to SlotLastInUse are
    // copied out, and the slot after the last must stay empty, so a file with texts past the last
    // known slot fails.
    auto* table = new TextTable{};
    EXPECT_EQ(lang_loadInto(table, (std::string(VANTREL_LANG_DIR) + "/" + file).c_str()), 0);
    std::vector<std::string> texts;
    for (int slot = SlotCliUsage; slot <= SlotLastInUse; ++slot)
        texts.push_back(table->slots[slot]);
    EXPECT_STREQ(table->slots[SlotLastInUse + 1], "") << file << " has slots beyond the last name";
    delete table;
    return texts;
}

// Every '%' is collected with the character after it, for example {"%1", "%2"} from "%1 of %2".
// Because the result is a set, order and repeats do not count.
std::set<std::string> placeholders(const std::string& text) {
    std::set<std::string> found;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 1))
        found.insert(text.substr(at, 2));
    return found;
}

// Every Italian command-line text must be present and use the same placeholders as the English
// one, so a translation cannot drop or add a %1.
TEST(CliLanguage, BothFilesHoldEveryCommandLineText) {
    std::vector<std::string> english = cliSlots("LangEn.lng");
    std::vector<std::string> italian = cliSlots("LangIt.lng");
    ASSERT_EQ(english.size(), italian.size());
    for (size_t i = 0; i < english.size(); ++i) {
        int slot = SlotCliUsage + int(i);
        EXPECT_FALSE(italian[i].empty()) << "slot " << slot;
        EXPECT_EQ(placeholders(english[i]), placeholders(italian[i])) << "slot " << slot;
    }
}

// %1, %2 and %3 are replaced by the arguments. Everything else, including %%, %s, %n and %9, is
// copied as written, with no printf-style handling.
TEST(CliLanguage, FormatFillsPlaceholdersOnly) {
    std::snprintf(appState.texts.slots[SlotCliInfoSuperfile], TextSlotSize, "%s",
                  "%1 has %2 records, %3%% and %s %n %9");
    EXPECT_EQ(cli_format(SlotCliInfoSuperfile, "a.sbf", "4", "50"),
              "a.sbf has 4 records, 50%% and %s %n %9");
    // Clearing the first byte empties the slot, so cli_format falls back to its built-in English
    // text. This also leaves appState's slot empty for other tests.
    appState.texts.slots[SlotCliInfoSuperfile][0] = '\0';
    EXPECT_EQ(cli_format(SlotCliInfoSuperfile, "a.sbf", "4", "5"),
              "a.sbf: superfile, 4 records (header says 5)");
}

} // namespace

namespace {

// vantrel in a folder holding both language files and a settings file of its own;
// standard output and error together.
struct RunOutput {
    int status;
    std::string out;
};

// The command runs in dir with the four locale variables removed by env -u, so only the case's
// environment sets the language. Settings are read from dir/settings, and both output streams go
// to out.txt.
RunOutput runIn(const TempDir& dir, const std::string& environment, const std::string& args) {
    std::string out = dir.file("out.txt");
    std::string command = "cd '" + dir.str() + "' && env -u LC_ALL -u LC_MESSAGES -u LANG -u " +
                          "LC_CTYPE VANTREL_SETTINGS='" + dir.file("settings") + "' " +
                          environment + " '" VANTREL_PROGRAM "' " + args + " >'" + out + "' 2>&1";
    int status = std::system(command.c_str());
    // std::system returns a wait status. A run ended by a signal is reported as -1 rather than as
    // an exit code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testbytes_readText(out)};
}

TEST(CliLanguageRun, EveryLineInTheChosenLanguage) {
    TempDir dir;
    std::filesystem::copy_file(std::string(VANTREL_LANG_DIR) + "/LangEn.lng",
                               dir.file("LangEn.lng"));
    std::filesystem::copy_file(std::string(VANTREL_LANG_DIR) + "/LangIt.lng",
                               dir.file("LangIt.lng"));
    // other/Mine.lng is the Italian file under another name, so a --language path is seen to load
    // it by path.
    std::filesystem::create_directory(dir.file("other"));
    std::filesystem::copy_file(std::string(VANTREL_LANG_DIR) + "/LangIt.lng",
                               dir.file("other/Mine.lng"));
    struct Case {
        const char* environment;
        const char* settings; // Language= line, or ""
        const char* options;
        bool italian;
    } cases[] = {
        {"LANG=it_IT.UTF-8", "", "", true},
        {"LANG=en_US.UTF-8", "", "", false},
        {"LC_MESSAGES=it_IT LANG=en_US", "", "", true},
        {"LC_ALL=C LC_MESSAGES=it_IT", "", "", false},
        {"", "", "", false},
        {"LANG=en_US.UTF-8", "Language=LangIt.lng", "", true},
        {"LANG=it_IT.UTF-8", "Language=LangEn.lng", "", false},
        {"LANG=it_IT.UTF-8", "Language=LangIt.lng", "--language en", false},
        {"LANG=en_US.UTF-8", "", "--language it", true},
        {"LANG=en_US.UTF-8", "", "--language LangIt.lng", true},
        {"LANG=en_US.UTF-8", "", "--language=other/Mine.lng", true},
    };
    for (const Case& c : cases) {
        testbytes_writeText(dir.file("settings"), std::string(c.settings) + "\n");
        // --install-dir points the program at dir, where the copied language files lie.
        std::string options = "--install-dir '" + dir.str() + "' " + c.options;
        RunOutput help = runIn(dir, c.environment, options + " help info");
        // "info" without a file is a usage error, which must give status 2.
        RunOutput wrong = runIn(dir, c.environment, options + " info");
        SCOPED_TRACE(std::string(c.environment) + " | " + c.settings + " | " + c.options);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(wrong.status, 2);
        // The help and a usage error: both all in one language.
        for (const RunOutput& run : {help, wrong}) {
            // The other language's usage word must be absent, so no line falls back to the other
            // language.
            EXPECT_EQ(run.out.find(c.italian ? "Usage:" : "Uso:"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find(c.italian ? "Uso:" : "Usage:"), std::string::npos) << run.out;
        }
        EXPECT_NE(wrong.out.find(c.italian ? "indica un file flash" : "give one flash file"),
                  std::string::npos)
            << wrong.out;
    }
}

// The Italian file holds Windows-1252 bytes. They are converted to UTF-8 only on a UTF-8 locale,
// which here is either LANG=it_IT.UTF-8 or LC_ALL=C.UTF-8. A Latin-1 locale gets the raw byte 0xF9
// instead.
TEST(CliLanguageRun, ItalianIsUtf8OnAUtf8LocaleOnly) {
    TempDir dir;
    std::filesystem::copy_file(std::string(VANTREL_LANG_DIR) + "/LangIt.lng",
                               dir.file("LangIt.lng"));
    std::string options = "--install-dir '" + dir.str() + "' --language it help update";
    // "più" of the --device line.
    RunOutput utf8 = runIn(dir, "LANG=it_IT.UTF-8", options);
    EXPECT_NE(utf8.out.find("pi\xC3\xB9"), std::string::npos) << utf8.out;
    EXPECT_EQ(utf8.out.find("pi\xF9"), std::string::npos);
    RunOutput cUtf8 = runIn(dir, "LC_ALL=C.UTF-8", options);
    EXPECT_NE(cUtf8.out.find("pi\xC3\xB9"), std::string::npos) << cUtf8.out;
    // A Latin-1 locale gets the file's own bytes.
    RunOutput latin = runIn(dir, "LANG=it_IT.ISO-8859-1", options);
    EXPECT_NE(latin.out.find("pi\xF9"), std::string::npos) << latin.out;
}

} // namespace
