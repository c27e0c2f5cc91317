// The console the command line writes to: an Italian text of the language file (Windows-1252)
// reaches a Windows console as the characters it means, and a redirected output keeps its
// bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/language.h"
#include "platform/console.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// "Velocità" as the language file holds it.
const char ItalianCp1252[] = "Velocit\xE0";

#ifdef _WIN32
// What the console shows in the first columns of a fresh row after writing bytes there.
std::wstring shownAfter(HANDLE console, const std::string& bytes) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(console, &info))
        return L"?";
    COORD start = {0, SHORT(info.dwCursorPosition.Y + 1)};
    SetConsoleCursorPosition(console, start);
    DWORD written = 0;
    WriteFile(console, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    wchar_t shown[16] = {};
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, shown, 8, start, &read);
    return std::wstring(shown, read);
}

// The child's part, in a console of its own on a Western European code page: its exit
// status has bit 1 when the file's bytes showed right (so the test saw nothing), bit 2 when
// the console was not switched to UTF-8, bit 4 (bit 8: written as wide text) when the
// converted text did not show right.
int childShowsItalian() {
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    SetConsoleOutputCP(850);
    int result = 0;
    if (shownAfter(console, ItalianCp1252) == L"Velocit\u00E0")
        result |= 1;
    if (!console_useUtf8() || GetConsoleOutputCP() != CP_UTF8)
        result |= 2;
    if (shownAfter(console, language_cp1252ToUtf8(ItalianCp1252)) != L"Velocit\u00E0")
        result |= 4;
    // The same through the command line's way to the console, as wide text.
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(console, &info);
    COORD start = {0, SHORT(info.dwCursorPosition.Y + 1)};
    SetConsoleCursorPosition(console, start);
    wchar_t shown[16] = {};
    DWORD read = 0;
    if (!console_writeWide(false, language_cp1252ToUtf8(ItalianCp1252)) ||
        !ReadConsoleOutputCharacterW(console, shown, 8, start, &read) ||
        std::wstring(shown, read) != L"Velocit\u00E0")
        result |= 8;
    return result;
}
const char ChildVariable[] = "VANTREL_CONSOLE_TEST_CHILD";
// The program started as the child runs its part before any test.
const bool childDone = std::getenv(ChildVariable) && (std::exit(childShowsItalian()), true);

TEST(Console, ItalianShowsRightOnAConsole) {
    char self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    SetEnvironmentVariableA(ChildVariable, "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child = {};
    BOOL started = CreateProcessA(self, nullptr, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                                  nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableA(ChildVariable, nullptr);
    ASSERT_TRUE(started) << GetLastError();
    ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 99;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(status, 0u);
}

TEST(Console, RedirectedOutputKeepsTheFilesBytes) {
    char folder[MAX_PATH], name[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "vt", 0, name), 0u);
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    UINT before = GetConsoleOutputCP();
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    bool utf8 = console_useUtf8();
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
    CloseHandle(file);
    EXPECT_EQ(utf8, before == CP_UTF8);
    EXPECT_EQ(GetConsoleOutputCP(), before);
}
#else
// Elsewhere the locale's character set decides, named by an installed locale or not.
TEST(Console, LocaleDecidesUtf8) {
    const char* saved = std::getenv("LC_ALL");
    std::string before = saved ? saved : "";
    const struct {
        const char* locale;
        bool utf8;
    } cases[] = {{"C.UTF-8", true},
                 {"C", false},
                 {"xx_YY.UTF-8", true},
                 {"xx_YY.utf8@euro", true},
                 {"xx_YY.ISO-8859-1", false}};
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(console_useUtf8(), c.utf8) << c.locale;
    }
    if (saved)
        setenv("LC_ALL", before.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
#endif

} // namespace
