// Drives the real window program from a second process: starts Vantrel.exe in an
// installation folder of its own, finds its windows, sends messages to its controls,
// answers its message boxes and drives its file dialogs.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"

// Polls until the condition holds or the time is up; the condition's last value.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// Settings under HKCU\Software\Vantrel of the test's Wine prefix.
void registrySet(const char* name, const char* value);
void registryDelete(const char* name);
// The value, or "<missing>".
std::string registryGet(const char* name);

// A fresh installation folder under VANTREL_GUI_SCRATCH: a copy of the prepared one
// (VANTREL_GUI_INSTALL), with the registry's InstallPath, Language and WriteSpeed set for
// it. Its name is made unique unless told otherwise.
std::string makeInstallFolder(const std::string& name, bool unique = true);
// A text of a language file of the prepared folder; by default LangIt.lng, the one the
// program shows unless a test picks another.
const char* slotText(int n, const char* languageFile = "LangIt.lng");

struct TopWindow {
    HWND window = nullptr;
    std::string title;
};

class VantrelProcess {
  public:
    // Starts the program in folder with the simulated phone's directives (';'-separated).
    bool start(const std::string& folder, const std::string& simDirectives = "");
    // Starts the program as start does, without waiting for its window.
    bool launch(const std::string& folder, const std::string& simDirectives = "");
    ~VantrelProcess();

    HWND main() const {
        return mainWindow;
    }
    HWND control(int id) const {
        return GetDlgItem(mainWindow, id);
    }
    HWND groupList() const;
    bool running() const;
    // Waits for the process to end; its exit code, or -1 on time-out.
    int waitForExit(int timeoutMs);

    std::string text(HWND window) const;
    std::string statusText(int part) const;
    std::string groupCell(int row, int column) const;
    void setGroupTicked(int row, bool ticked) const;
    bool groupTicked(int row) const;
    int progressPosition() const;

    // Visible top-level dialogs of the process other than the main window.
    std::vector<TopWindow> dialogs() const;
    // Waits for a dialog with that title (any dialog for an empty title).
    HWND waitForDialog(const std::string& title, int timeoutMs) const;
    // A message box: waits for it, returns its text and caption, and presses OK (or the
    // given button of a question: IDYES, IDNO).
    bool answerMessageBox(std::string* textOut, std::string* captionOut, int timeoutMs,
                          int button = IDOK) const;
    // The open or save dialog: types the path into its name field and presses OK.
    bool chooseInFileDialog(const std::string& path, int timeoutMs) const;

    // Presses a button without waiting for what it opens.
    void click(HWND button) const {
        PostMessageA(button, BM_CLICK, 0, 0);
    }
    // Presses a button and waits until the window has handled the press.
    void clickAndWait(HWND button) const;

    HANDLE processHandle() const {
        return info.hProcess;
    }
    DWORD processId() const {
        return info.dwProcessId;
    }

  private:
    PROCESS_INFORMATION info{};
    HWND mainWindow = nullptr;
};

// Live GDI objects and windows of a process: GetGuiResources where the system counts
// them, else the process's GDI handle table and its window tree.
struct GuiCounts {
    long gdi;
    long user;
};
GuiCounts guiCounts(const VantrelProcess& app);

// Fixtures.
// A superfile with the RAM loader and one image at address; the image is `size` bytes
// made from `seed`.
std::vector<uint8_t> makeSuperfile(uint32_t address, size_t size, uint8_t seed);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool readFile(const std::string& path, std::vector<uint8_t>* bytes);
bool fileExists(const std::string& path);
