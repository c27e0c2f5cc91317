// The one process-wide record shared by the window, the device monitor and the workers,
// and the table of language texts.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "superfile/catalogue.h"

struct usb_dev_handle;

constexpr int TextSlotCount = 256;
constexpr int TextSlotSize = 512; // 511 characters and the terminator

// Filled once at start-up before a second thread exists; read without a lock afterwards.
struct TextTable {
    char slots[TextSlotCount][TextSlotSize];
};

// Slots beyond the 52 of the classic table: messages for failures we report
// that the classic texts have no words for. Shipped language files fill them.
enum ExtraTextSlot {
    SlotFileDamaged = 52,      // flash file malformed (bad record or length)
    SlotUsbMissing = 53,       // the USB library is not installed
    SlotPhoneNotOpened = 54,   // phone seen but cannot be opened or claimed
    SlotImageNotCreated = 55,  // a read-out image file cannot be created; the path follows
    SlotBadBlockSize = 56,     // the write block size is outside 1..10231
    SlotBuildFailed = 57,      // the superfile could not be built; the path follows
    SlotNoAnswer = 58,         // the phone did not answer, or answered short
    SlotFileCheckFailed = 59,  // the flash file has errors; the findings follow
    SlotFileCheckForced = 60,  // the same, written all the same (--force); the findings follow
    SlotVerifyOption = 61,     // Options check box: read back after writing
    SlotVerifying = 62,        // log: a group is being read back; its name and n/m follow
    SlotVerified = 63,         // log: a group read back equal; its name follows
    SlotVerifyRepaired = 64,   // log: a KiB written again and then equal; group, address follow
    SlotVerifyFailed = 65,     // a KiB still differs after writing it again; group, address follow
};

struct AppState {
    void* moduleInstance = nullptr;
    std::string installPath; // at most 259 characters
    std::string workDir;     // where the image set lives; the installation folder by default
    int writeSpeed = 8192;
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

// Reads the settings and the language file into appState (start-up only).
void app_loadSettings();
// 0 when the file was read, -1 when it could not be opened (the table stays as it was).
int lang_load(const char* path);
// Fills a table from a file; used by lang_load and by tests with a table of their own.
int lang_loadInto(TextTable* table, const char* path);
