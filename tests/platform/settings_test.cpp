// The settings store of this platform and the start-up reading built on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/app_state.h"
#include "platform/platform.h"
#include "tests/support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The four names each guard saves and restores, in the index order of StoreGuard::saved.
const char* const SettingNames[] = {"InstallPath", "Language", "WriteSpeed", "LastPanel"};

#ifdef _WIN32
// The registry is the user's own: every value a test touches is put back afterwards.
struct StoreGuard {
    std::optional<std::string> saved[4];
    // Saves each value and then deletes it, so every test starts with none of the four stored.
    StoreGuard() {
        for (int i = 0; i < 4; i++) {
            std::string value;
            if (settings_read(SettingNames[i], &value) == 0)
                saved[i] = value;
            remove(SettingNames[i]);
        }
    }
    // Puts back each saved value and deletes the ones that were absent before, so values a test
    // created leave no trace.
    ~StoreGuard() {
        for (int i = 0; i < 4; i++) {
            if (saved[i])
                settings_write(SettingNames[i], saved[i]->c_str());
            else
                remove(SettingNames[i]);
        }
    }
    // When the key cannot be opened there is nothing to delete, so that failure is ignored.
    static void remove(const char* name) {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel", 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
    }
};
#else
// A settings file of the test's own in a fresh folder; the path is put back afterwards.
struct StoreGuard {
    // Built before the constructor body runs, so the folder exists when its path is exported; the
    // config subfolder is not created here.
    TempDir dir;
    std::optional<std::string> saved;
    StoreGuard() {
        if (const char* old = std::getenv("VANTREL_SETTINGS"))
            saved = old;
        // The settings file lies in a config folder that does not yet exist, which the
        // folder-creation test relies on.
        setenv("VANTREL_SETTINGS", (dir.path / "config" / "settings").string().c_str(), 1);
    }
    ~StoreGuard() {
        if (saved)
            setenv("VANTREL_SETTINGS", saved->c_str(), 1);
        else
            unsetenv("VANTREL_SETTINGS");
    }
};
#endif

TEST(SettingsStore, ReadsBackWhatWasWritten) {
    StoreGuard guard;
    std::string value = "untouched";
    // A failed read leaves the output string as it was.
    EXPECT_EQ(settings_read("Language", &value), -1); // nothing stored yet
    EXPECT_EQ(value, "untouched");

    const char* installPath = "C:\\Program Files\\Vantrel tool";
    ASSERT_EQ(settings_write("InstallPath", installPath), 0);
    ASSERT_EQ(settings_write("Language", "LangEn.lng"), 0);
    ASSERT_EQ(settings_write("WriteSpeed", "4096"), 0);
    ASSERT_EQ(settings_write("WriteSpeed", "1280"), 0); // a second write replaces the first
    // An empty value is stored and read back as empty, unlike a missing one, which reads as -1.
    ASSERT_EQ(settings_write("LastPanel", ""), 0);

    struct Case {
        const char* name;
        const char* value;
    } cases[] = {{"InstallPath", installPath},
                 {"Language", "LangEn.lng"},
                 {"WriteSpeed", "1280"},
                 {"LastPanel", ""}};
    for (const Case& c : cases) {
        ASSERT_EQ(settings_read(c.name, &value), 0) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    EXPECT_EQ(settings_read("Missing", &value), -1);
}

#ifdef _WIN32
// Reads the raw registry type and bytes, with the reported size, so a test sees exactly what was
// written.
std::optional<std::pair<DWORD, std::string>> rawValue(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    char data[600] = {};
    // size carries the buffer size in and the number of stored bytes out.
    DWORD type = 0, size = sizeof data;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::nullopt;
    return std::make_pair(type, std::string(data, size));
}

TEST(SettingsStore, WritesTextValuesUnderTheUsersKey) {
    StoreGuard guard;
    ASSERT_EQ(settings_write("WriteSpeed", "8192"), 0);
    auto raw = rawValue("WriteSpeed");
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(raw->first, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(raw->second, std::string("8192", 5)); // with its terminating zero
}

TEST(SettingsStore, ReadsValuesOthersWroteWithoutOrPastAZero) {
    StoreGuard guard;
    ASSERT_EQ(settings_write("Language", "x"), 0); // creates the key
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel", 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    // Written by hand as another program might: the first value has no terminating zero, the
    // second has bytes after a zero, and the third is 400 characters long.
    RegSetValueExA(key, "Language", 0, REG_SZ, reinterpret_cast<const BYTE*>("LangEn.lng"), 10);
    RegSetValueExA(key, "WriteSpeed", 0, REG_SZ, reinterpret_cast<const BYTE*>("4096\0junk"), 10);
    std::string longPath(400, 'p');
    RegSetValueExA(key, "InstallPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(longPath.c_str()),
                   static_cast<DWORD>(longPath.size() + 1));
    RegCloseKey(key);

    std::string value;
    ASSERT_EQ(settings_read("Language", &value), 0);
    EXPECT_EQ(value, "LangEn.lng");
    ASSERT_EQ(settings_read("WriteSpeed", &value), 0);
    // The read stops at the first zero and drops the bytes after it.
    EXPECT_EQ(value, "4096");
    ASSERT_EQ(settings_read("InstallPath", &value), 0);
    // The 400-character value comes back whole.
    EXPECT_EQ(value, longPath);
}
#else
TEST(SettingsStore, CreatesTheFolderOfANewSettingsFile) {
    StoreGuard guard;
    ASSERT_EQ(settings_write("Language", "LangIt.lng"), 0);
    EXPECT_TRUE(file_isRegular((guard.dir.path / "config" / "settings").string().c_str()));
}
#endif

// Start-up reading: a fresh table, an installation folder and a start folder of its own.
class LoadSettings : public ::testing::Test {
  protected:
    // Members are built in order, so the store is cleared first and the start folder is recorded
    // before SetUp changes it.
    StoreGuard guard;
    TempDir install;
    TempDir start;
    std::string before = dir_current();

    void SetUp() override {
        // Texts, install path and speed are blanked, the speed to -1, so each value seen
        // afterwards was set by app_loadSettings.
        std::memset(&appState.texts, 0, sizeof appState.texts);
        appState.installPath.clear();
        appState.writeSpeed = -1;
        install.write("LangIt.lng", "a=\"Aggiornamento\"\n");
        install.write("LangEn.lng", "; English\na=\"Update\"\n");
        // The start folder holds only LangIt.lng, with its own text, so slot0 tells which folder's
        // file was read.
        start.write("LangIt.lng", "a=\"Start folder\"\n");
        ASSERT_EQ(dir_setCurrent(start.str()), 0);
    }
    void TearDown() override {
        // Restores the process-wide current folder for later tests.
        dir_setCurrent(before);
    }
    std::string slot0() const {
        return appState.texts.slots[0];
    }
};

TEST_F(LoadSettings, MissingValuesTakeTheDefaults) {
    ASSERT_EQ(settings_write("InstallPath", install.str().c_str()), 0);
    app_loadSettings();
    EXPECT_EQ(appState.installPath, install.str());
    // With nothing else stored, the work folder is the install path, the speed is 8192 and the
    // language is LangIt.lng.
    EXPECT_EQ(appState.workDir, install.str());
    EXPECT_EQ(appState.writeSpeed, 8192);
    EXPECT_EQ(slot0(), "Aggiornamento"); // LangIt.lng of the installation folder
}

TEST_F(LoadSettings, MissingInstallPathIsTheProgramFolder) {
    ASSERT_EQ(settings_write("Language", "LangEn.lng"), 0);
    app_loadSettings();
    EXPECT_EQ(appState.installPath, path_programDir());
    // No LangEn.lng beside the program: the start folder's LangIt.lng.
    EXPECT_EQ(slot0(), "Start folder");
}

TEST_F(LoadSettings, OverlongInstallPathIsKeptWholeNotCut) {
    // Cut to 259 characters it would name its parent folder; the jobs refuse it instead.
    std::string longPath = path_join(install.str(), std::string(300, 'x'));
    ASSERT_EQ(settings_write("InstallPath", longPath.c_str()), 0);
    app_loadSettings();
    EXPECT_EQ(appState.installPath, longPath);
}

// The speed comes from the leading digits after any spaces, so ' 1280 blocks' gives 1280 and
// 'fast' gives 0; a language that names no file falls back to the start folder's LangIt.lng.
TEST_F(LoadSettings, StoredValuesAreUsed) {
    struct Case {
        const char* language;
        const char* writeSpeed;
        int expectedSpeed;
        const char* expectedSlot0;
    } cases[] = {
        {"LangEn.lng", "4096", 4096, "Update"},
        {"LangEn.lng", " 1280 blocks", 1280, "Update"},
        {"LangEn.lng", "fast", 0, "Update"},           // no leading digits
        {"", "8192", 8192, "Start folder"},            // names the folder itself
        {"Missing.lng", "8192", 8192, "Start folder"}, // no such file
    };
    ASSERT_EQ(settings_write("InstallPath", install.str().c_str()), 0);
    for (const Case& c : cases) {
        // Texts are blanked before each case, so a previous case's slot0 cannot pass for this one.
        std::memset(&appState.texts, 0, sizeof appState.texts);
        ASSERT_EQ(settings_write("Language", c.language), 0);
        ASSERT_EQ(settings_write("WriteSpeed", c.writeSpeed), 0);
        app_loadSettings();
        EXPECT_EQ(appState.writeSpeed, c.expectedSpeed) << c.writeSpeed;
        EXPECT_EQ(slot0(), c.expectedSlot0) << c.language;
    }
}

TEST_F(LoadSettings, ALanguageNamingAFolderIsNoLanguageFile) {
    // A folder named like a language file counts as no file, and the start folder's text is used.
    std::filesystem::create_directory(install.path / "Lang.lng");
    ASSERT_EQ(settings_write("InstallPath", install.str().c_str()), 0);
    ASSERT_EQ(settings_write("Language", "Lang.lng"), 0);
    app_loadSettings();
    EXPECT_EQ(slot0(), "Start folder");
}

TEST_F(LoadSettings, NoLanguageFileAnywhereGivesTheBuiltInEnglish) {
    // With the start folder's file gone too, slot0 holds the built-in English text, which equals
    // LangEn.lng's.
    std::filesystem::remove(start.path / "LangIt.lng");
    ASSERT_EQ(settings_write("InstallPath", install.str().c_str()), 0);
    ASSERT_EQ(settings_write("Language", "Missing.lng"), 0);
    app_loadSettings();
    EXPECT_EQ(slot0(), "Update");
}

} // namespace

TEST_F(LoadSettings, VerifyIsOnUnlessStoredAsZero) {
    ASSERT_EQ(settings_write("InstallPath", install.str().c_str()), 0);
    struct Case {
        const char* stored; // nullptr: not stored
        bool expected;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"", true}};
    // Before each load the flag is set to the opposite value, so the check shows that
    // app_loadSettings set it; only "0" turns it off, and an empty value counts as on.
    for (const Case& c : cases) {
        if (c.stored) {
            ASSERT_EQ(settings_write("Verify", c.stored), 0);
        }
        appState.verifyAfterWrite = !c.expected;
        app_loadSettings();
        EXPECT_EQ(appState.verifyAfterWrite, c.expected) << (c.stored ? c.stored : "missing");
    }
}
