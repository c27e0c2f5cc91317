// The one process-wide record shared by the window, the device monitor and the workers,
// and the table of language texts.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "app/block_sizes.h"
#include "app/text_slots.h"
#include "superfile/catalogue.h"

struct usb_dev_handle;

// Room for every slot the files hold and for a few more that a newer file may carry.
constexpr int TextSlotCount = 512;
static_assert(SlotCountInUse <= TextSlotCount, "the text table must hold every slot in use");
constexpr int TextSlotSize = 512; // 511 characters and the terminator

// Filled once at start-up before a second thread exists; read without a lock afterwards.
struct TextTable {
    char slots[TextSlotCount][TextSlotSize];
};

struct AppState {
    void* moduleInstance = nullptr;
    std::string installPath; // at most 259 characters
    std::string workDir;     // where the image set lives; the installation folder by default
    int writeSpeed = DefaultBlockSize;
    bool verifyAfterWrite = true; // the update reads back what it wrote (setting "Verify")
    TextTable texts{};

    // Window handles (HWND on Windows); unused by the command-line program.
    void* mainWindow = nullptr;
    void* controls[14] = {};
    void* groupList = nullptr;

    int currentPanel = 0;
    std::string selectedFile; // at most 259 characters

    usb_dev_handle* deviceHandle = nullptr;
    std::atomic<bool> phoneConnected{false};
    std::atomic<bool> monitorPaused{false};
    CodeGroupSelection codeGroupSelection{};

    // Held across every command-and-answer exchange and every change of deviceHandle,
    // so the monitor and a worker never interleave on the wire.
    std::timed_mutex linkMutex;
    // Wakes the monitor when monitorPaused changes or the process asks it to stop.
    std::mutex pauseMutex;
    std::condition_variable pauseChanged;
    std::atomic<bool> monitorStop{false};

    // How long a job waits for a phone before it reports none (command line only).
    int phoneWaitSeconds = 0;
};

extern AppState appState;

// The language file used when the settings name none.
constexpr char DefaultLanguageFile[] = "LangIt.lng";

// Reads the settings and the language file into appState (start-up only).
void app_loadSettings();
// 0 when the file was read, -1 when it could not be opened (the table stays as it was).
// Either way every slot in use that is still empty then gets its built-in English text.
int lang_load(const char* path);
// The built-in English text of a slot in use ("" for any other slot).
const char* lang_englishText(int slot);
// The name of a slot in use as the language files write it ("" for any other slot).
const char* lang_slotName(int slot);
// Gives every empty slot in use the same table's text of the same meaning where there is
// one (a file made for the window program), else its built-in English text.
void lang_fillEmptySlots(TextTable* table);
// Fills a table from a file; used by lang_load and by tests with a table of their own.
int lang_loadInto(TextTable* table, const char* path);
