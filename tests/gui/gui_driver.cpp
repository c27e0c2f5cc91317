/*
 * Runs Vantrel.exe as a child process and drives it from outside through window messages, the
 * registry and files. launch passes the simulated phone's settings to the child through inherited
 * environment variables, and start then polls the child's top-level windows until its main dialog
 * shows. Messages whose parameters point at memory (status-bar text, list-view item text and
 * state) go through RemoteBuffer, memory allocated inside the child, because a pointer into this
 * process means nothing there. All waiting is polling through waitUntil. makeInstallFolder and the
 * registry helpers prepare the folder and settings that start expects.
 */
#include "tests/gui/gui_driver.h"

#include "tests/support/fixture.h"
#include "tests/support/test_bytes.h"

#include <commctrl.h>
#include <winternl.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// The key lives under HKEY_CURRENT_USER; registrySet, registryDelete and registryGet all use it.
const char* const SettingsKey = "Software\\Vantrel";

// Gives an empty string when the variable is unset, empty or too long. GetEnvironmentVariableA
// returns the needed size when the 520-byte buffer is too small, so a 1000-character value yields
// 1001 and is refused.
std::string environment(const char* name) {
    char value[MAX_PATH * 2] = "";
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value) : std::string();
}

// Class names longer than 63 characters are cut off. The "#32770" comparisons still work, since
// that is the standard dialog class.
std::string className(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// A buffer in the program's address space, for messages that carry pointers.
class RemoteBuffer {
  public:
    // If VirtualAllocEx fails, address stays null, and the destructor then frees nothing.
    RemoteBuffer(HANDLE process, size_t size) : process(process), size(size) {
        address = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    }
    ~RemoteBuffer() {
        if (address != nullptr)
            VirtualFreeEx(process, address, 0, MEM_RELEASE);
    }
    // Copying is deleted so that only one object releases the region in the child.
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    // The result is an address in the child, for use as a message's LPARAM. This process never
    // dereferences it.
    LPARAM param(size_t offset = 0) const {
        return reinterpret_cast<LPARAM>(static_cast<char*>(address) + offset);
    }
    // Succeeds only when all count bytes were copied into the child.
    bool write(const void* bytes, size_t count, size_t offset = 0) const {
        SIZE_T done = 0;
        return WriteProcessMemory(process, static_cast<char*>(address) + offset, bytes, count,
                                  &done) &&
               done == count;
    }
    // Succeeds only when all count bytes were copied out of the child.
    bool read(void* bytes, size_t count, size_t offset = 0) const {
        SIZE_T done = 0;
        return ReadProcessMemory(process, static_cast<char*>(address) + offset, bytes, count,
                                 &done) &&
               done == count;
    }
    // Reads the whole capacity and cuts it at the first NUL; with no NUL, all capacity bytes are
    // kept. A failed read also gives an empty string, so it looks the same as an empty text.
    std::string readText(size_t offset, size_t capacity) const {
        std::string text(capacity, '\0');
        if (!read(text.data(), capacity, offset))
            return std::string();
        text.resize(strnlen(text.c_str(), capacity));
        return text;
    }

  private:
    HANDLE process;
    size_t size;
    void* address = nullptr;
};

// Returns -1 when the window does not answer within timeoutMs or the send fails. Otherwise it
// returns the message's own result.
LRESULT sendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int timeoutMs) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL,
                             static_cast<UINT>(timeoutMs), &result))
        return -1;
    return static_cast<LRESULT>(result);
}

// Carries the wanted process id into EnumWindows through its LPARAM and the matching windows back
// out.
struct EnumData {
    DWORD processId;
    std::vector<HWND> windows;
};

// Returning TRUE keeps the enumeration going over every top-level window.
BOOL CALLBACK collectWindow(HWND window, LPARAM param) {
    auto* data = reinterpret_cast<EnumData*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == data->processId)
        data->windows.push_back(window);
    return TRUE;
}

// Covers top-level windows only, in the order EnumWindows visits them.
std::vector<HWND> topWindowsOf(DWORD processId) {
    EnumData data{processId, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&data));
    return data.windows;
}

// EnumChildWindows visits all descendants, not only direct children, so the counter grows by the
// whole subtree.
BOOL CALLBACK countChild(HWND, LPARAM param) {
    ++*reinterpret_cast<long*>(param);
    return TRUE;
}

// Wine keeps the GDI handle table of a process in its PEB (GdiSharedHandleTable, offset
// 0xF8 on x64): 65536 entries of 24 bytes, the object type at byte 14, zero when free.
long gdiTableCount(HANDLE process) {
    using QueryFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    // NtQueryInformationProcess is looked up at run time in ntdll. Information class 0 is
    // ProcessBasicInformation, which gives the PEB address; a nonzero status means failure.
    auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    if (query == nullptr)
        return -1;
    PROCESS_BASIC_INFORMATION basic{};
    if (query(process, 0, &basic, sizeof basic, nullptr) != 0)
        return -1;
    uint64_t table = 0;
    SIZE_T done = 0;
    // A null table pointer is treated as unreadable, the same as a failed read.
    if (!ReadProcessMemory(process, reinterpret_cast<char*>(basic.PebBaseAddress) + 0xF8, &table,
                           sizeof table, &done) ||
        table == 0)
        return -1;
    // The whole table, 24 × 65536 = 1,572,864 bytes, is read in one call. Any failure makes the
    // count -1 rather than a partial number.
    constexpr size_t EntrySize = 24, Entries = 0x10000;
    std::vector<uint8_t> entries(EntrySize * Entries);
    if (!ReadProcessMemory(process, reinterpret_cast<void*>(table), entries.data(), entries.size(),
                           &done))
        return -1;
    long count = 0;
    for (size_t i = 0; i < Entries; ++i)
        if (entries[i * EntrySize + 14] != 0)
            ++count;
    return count;
}

} // namespace

// GetTickCount differences are unsigned, so the elapsed time stays right across a wraparound. At
// the deadline the condition is checked once more, so a state reached during the last 20 ms sleep
// still counts. With timeoutMs 0 the condition is checked twice and nothing sleeps.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (static_cast<int>(GetTickCount() - start) >= timeoutMs)
            return condition();
        Sleep(20);
    }
}

// Creates the key when it is missing and does nothing if that fails. The stored length includes
// the terminating NUL.
void registrySet(const char* name, const char* value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(key);
}

// Nothing happens when the key or the value does not exist.
void registryDelete(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// Returns "<missing>" both when the key is missing and when the value is unreadable.
std::string registryGet(const char* name) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "<missing>";
    char value[260] = "";
    // Passing one byte less than the buffer keeps the zeroed last byte as a terminator, even for a
    // stored string without one. Values over 259 bytes fail with ERROR_MORE_DATA and read as
    // "<missing>".
    DWORD size = sizeof value - 1;
    LONG result =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(value) : std::string("<missing>");
}

// The static serial and the process id together make names differ across calls and across
// concurrent test processes. For example, the first "update" from process 4242 becomes
// "update-4242-1".
std::string makeInstallFolder(const std::string& name, bool unique) {
    static int serial = 0;
    std::string prepared = environment("VANTREL_GUI_INSTALL");
    std::string folder = environment("VANTREL_GUI_SCRATCH") + "\\" + name;
    if (unique)
        folder += "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    // Failure is ignored, so reusing a folder with unique false keeps it and overwrites its files.
    CreateDirectoryA(folder.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((prepared + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Only the prepared folder's top-level files are copied; subfolders are skipped.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                CopyFileA((prepared + "\\" + found.cFileName).c_str(),
                          (folder + "\\" + found.cFileName).c_str(), FALSE);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // The registry is pointed at the new folder only after the copy.
    registrySet("InstallPath", folder.c_str());
    registrySet("Language", "LangIt.lng");
    registrySet("WriteSpeed", "8192");
    return folder;
}

// Each language file is loaded once, from the prepared folder rather than a copy, and cached for
// the life of the process. That keeps the returned pointers valid across tests. The table is
// zeroed before lang_loadInto fills it.
const char* slotText(int n, const char* languageFile) {
    static std::map<std::string, std::unique_ptr<TextTable>> tables;
    std::unique_ptr<TextTable>& table = tables[languageFile];
    if (!table) {
        table = std::make_unique<TextTable>();
        std::memset(table.get(), 0, sizeof(TextTable));
        std::string path = environment("VANTREL_GUI_INSTALL") + "\\" + languageFile;
        lang_loadInto(table.get(), path.c_str());
    }
    return table->slots[n];
}

// The child inherits this process's environment, so these variables reach it. A null value deletes
// VANTREL_SIM_SET, so directives from an earlier launch do not carry over. The command line goes
// in a writable buffer because CreateProcessA may modify it.
bool VantrelProcess::launch(const std::string& folder, const std::string& simDirectives) {
    SetEnvironmentVariableA("VANTREL_SIM_STATE", (folder + "\\phone.state").c_str());
    SetEnvironmentVariableA("VANTREL_SIM_LOG", (folder + "\\wire.log").c_str());
    SetEnvironmentVariableA("VANTREL_SIM_SET",
                            simDirectives.empty() ? nullptr : simDirectives.c_str());
    std::string program = folder + "\\Vantrel.exe";
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // The working directory is folder. info keeps both handles for the destructor.
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info))
        return false;
    return true;
}

// Waits up to 30 s for a visible dialog titled "Vantrel". On failure it returns false but leaves
// the process running, and the destructor ends it.
bool VantrelProcess::start(const std::string& folder, const std::string& simDirectives) {
    if (!launch(folder, simDirectives))
        return false;
    waitUntil(
        [this] {
            for (HWND window : topWindowsOf(info.dwProcessId)) {
                char title[64] = "";
                GetWindowTextA(window, title, sizeof title);
                if (className(window) == "#32770" && std::strcmp(title, "Vantrel") == 0 &&
                    IsWindowVisible(window)) {
                    mainWindow = window;
                    return true;
                }
            }
            return false;
        },
        30000);
    return mainWindow != nullptr;
}

// Posts WM_CLOSE to open dialogs before the main window. If the process has not ended after 5 s,
// it is terminated with exit code 99 and waited for again.
VantrelProcess::~VantrelProcess() {
    if (info.hProcess == nullptr)
        return;
    if (running()) {
        for (const TopWindow& dialog : dialogs())
            PostMessageA(dialog.window, WM_CLOSE, 0, 0);
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(info.hProcess, 5000) != WAIT_OBJECT_0)
            TerminateProcess(info.hProcess, 99);
        WaitForSingleObject(info.hProcess, 5000);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

// The main window's first list-view child; null if there is none or start never found the window.
HWND VantrelProcess::groupList() const {
    return FindWindowExA(mainWindow, nullptr, WC_LISTVIEWA, nullptr);
}

// A zero-time wait reports WAIT_TIMEOUT only while the process is alive.
bool VantrelProcess::running() const {
    return info.hProcess != nullptr && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT;
}

int VantrelProcess::waitForExit(int timeoutMs) {
    if (WaitForSingleObject(info.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    return static_cast<int>(code);
}

// The system marshals WM_GETTEXT across processes, so a local buffer works here. Texts longer than
// 8191 characters are cut off.
std::string VantrelProcess::text(HWND window) const {
    char buffer[8192] = "";
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_NORMAL, 5000, &result))
        return "<no answer>";
    return std::string(buffer);
}

// SB_GETTEXTA writes into memory of the child, so the pane text goes through a remote buffer and
// is read back from it.
std::string VantrelProcess::statusText(int part) const {
    RemoteBuffer remote(info.hProcess, 1024);
    if (sendWithin(control(9), SB_GETTEXTA, static_cast<WPARAM>(part), remote.param(), 5000) < 0)
        return "<no answer>";
    return remote.readText(0, 1024);
}

std::string VantrelProcess::groupCell(int row, int column) const {
    // One region holds the LVITEMA followed by a 512-byte text buffer. pszText points at that
    // buffer inside the child, which is why it is offset by sizeof(LVITEMA).
    RemoteBuffer remote(info.hProcess, sizeof(LVITEMA) + 512);
    LVITEMA item{};
    item.iSubItem = column;
    item.cchTextMax = 511;
    item.pszText = reinterpret_cast<char*>(remote.param(sizeof(LVITEMA)));
    remote.write(&item, sizeof item);
    sendWithin(groupList(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), remote.param(), 5000);
    return remote.readText(sizeof(LVITEMA), 512);
}

// Under the list view's checkbox convention, state image 2 is ticked and 1 is unticked. stateMask
// limits the change to the state-image bits.
void VantrelProcess::setGroupTicked(int row, bool ticked) const {
    RemoteBuffer remote(info.hProcess, sizeof(LVITEMA));
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(ticked ? 2 : 1);
    remote.write(&item, sizeof item);
    sendWithin(groupList(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), remote.param(), 5000);
}

// LVM_GETITEMSTATE takes its mask directly in lParam, so no remote memory is needed. The image
// index sits in bits 12–15. On a time-out, -1 gives index 15 and reads as unticked.
bool VantrelProcess::groupTicked(int row) const {
    LRESULT state = sendWithin(groupList(), LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                               LVIS_STATEIMAGEMASK, 5000);
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Gives -1 when the bar does not answer within 5 s.
int VantrelProcess::progressPosition() const {
    return static_cast<int>(sendWithin(control(7), PBM_GETPOS, 0, 0, 5000));
}

// Skips hidden windows and windows that are not dialogs. Titles are cut at 255 characters.
std::vector<TopWindow> VantrelProcess::dialogs() const {
    std::vector<TopWindow> found;
    for (HWND window : topWindowsOf(info.dwProcessId)) {
        if (window == mainWindow || !IsWindowVisible(window) || className(window) != "#32770")
            continue;
        char title[256] = "";
        GetWindowTextA(window, title, sizeof title);
        found.push_back({window, title});
    }
    return found;
}

// Returns the first match in enumeration order. With timeoutMs 0 it is a single immediate check,
// which the tests poll themselves.
HWND VantrelProcess::waitForDialog(const std::string& title, int timeoutMs) const {
    HWND result = nullptr;
    waitUntil(
        [&] {
            for (const TopWindow& dialog : dialogs())
                if (title.empty() || dialog.title == title) {
                    result = dialog.window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return result;
}

bool VantrelProcess::answerMessageBox(std::string* textOut, std::string* captionOut, int timeoutMs,
                                      int button) const {
    HWND box = nullptr;
    // A message box: a dialog with an OK button and the static text of id 0xFFFF.
    waitUntil(
        [&] {
            for (const TopWindow& dialog : dialogs())
                if (GetDlgItem(dialog.window, button) != nullptr &&
                    GetDlgItem(dialog.window, 0xFFFF) != nullptr) {
                    box = dialog.window;
                    return true;
                }
            return false;
        },
        timeoutMs);
    if (box == nullptr)
        return false;
    if (textOut != nullptr)
        *textOut = text(GetDlgItem(box, 0xFFFF));
    if (captionOut != nullptr)
        *captionOut = text(box);
    // The click is posted rather than sent, so this process does not block while the child handles
    // it. Success means the box was destroyed or hidden within 5 s.
    PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
    return waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
}

bool VantrelProcess::chooseInFileDialog(const std::string& path, int timeoutMs) const {
    HWND dialog = nullptr;
    HWND name = nullptr;
    // The explorer-style dialog's file-name field: combo box cmb13 (0x47C) or edit edt1
    // (0x480), whichever the system's template has.
    waitUntil(
        [&] {
            for (const TopWindow& found : dialogs()) {
                HWND field = GetDlgItem(found.window, 0x47C);
                if (field == nullptr)
                    field = GetDlgItem(found.window, 0x480);
                if (field != nullptr) {
                    dialog = found.window;
                    name = field;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    if (dialog == nullptr)
        return false;
    // WM_SETTEXT is marshalled across processes, so the local string works.
    sendWithin(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()), 5000);
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    // Returns true only once the dialog is destroyed. If it stays open, for example behind a
    // question, the result is false after timeoutMs.
    return waitUntil([&] { return !IsWindow(dialog); }, timeoutMs);
}

void VantrelProcess::clickAndWait(HWND button) const {
    // A sent BM_CLICK returns only after the button's window has handled it, or after 10 s.
    sendWithin(button, BM_CLICK, 0, 0, 10000);
}

GuiCounts guiCounts(const VantrelProcess& app) {
    GuiCounts counts{};
    SetLastError(0);
    counts.gdi = static_cast<long>(GetGuiResources(app.processHandle(), GR_GDIOBJECTS));
    counts.user = static_cast<long>(GetGuiResources(app.processHandle(), GR_USEROBJECTS));
    // GetGuiResources returns 0 when it fails or does not count, so two zeros switch to the
    // fallback. The fallback gdi count is -1 when the handle table cannot be read.
    if (counts.gdi == 0 && counts.user == 0) {
        // Not counted by this system (Wine): read the handle table and count the windows.
        counts.gdi = gdiTableCount(app.processHandle());
        counts.user = 0;
        // user counts every top-level window of the process plus all of its descendants.
        for (HWND window : topWindowsOf(app.processId())) {
            ++counts.user;
            EnumChildWindows(window, countChild, reinterpret_cast<LPARAM>(&counts.user));
        }
    }
    return counts;
}

std::vector<uint8_t> makeSuperfile(uint32_t address, size_t size, uint8_t seed) {
    // An 8172-byte zeroed header starting with the text. The records follow it, each made of a
    // 9-byte head, a 4-byte big-endian length, a 4-byte big-endian address, the data and a 12-byte
    // trailer. A 2048-byte image has the length bytes 00 00 08 00.
    std::vector<uint8_t> file(8172, 0);
    std::memcpy(file.data(), "P2K Superfile", 13);
    auto record = [&file](uint32_t at, const std::vector<uint8_t>& image) {
        const uint8_t head[9] = {0x02, 0, 0, 0, 0, 0, 0x03, 0x02, 0x01};
        file.insert(file.end(), head, head + 9);
        uint32_t length = static_cast<uint32_t>(image.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<uint8_t>(length >> shift));
        for (int shift = 24; shift >= 0; shift -= 8)
            file.push_back(static_cast<uint8_t>(at >> shift));
        file.insert(file.end(), image.begin(), image.end());
        const uint8_t trailer[12] = {0, 0, 0, 0, 0x03, 0x02, 0x02, 0, 0, 0, 0, 0x03};
        file.insert(file.end(), trailer, trailer + 12);
    };
    record(0x08000000, fixture_loaderBytes());
    std::vector<uint8_t> image(size);
    // Each byte is (seed + 13i + i/512) mod 256. For seed 1 and i 512 that is 6658 mod 256 = 2.
    for (size_t i = 0; i < size; ++i)
        image[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 9));
    record(address, image);
    file[944] = 2; // the record count
    return file;
}

// True when testbytes_write returns 0.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return testbytes_write(path, bytes) == 0;
}

// False only when the path does not exist. Otherwise bytes gets whatever testbytes_read returns.
bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
    if (!fileExists(path))
        return false;
    *bytes = testbytes_read(path);
    return true;
}

// True for directories as well as files.
bool fileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
