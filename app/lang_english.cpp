// The English texts built into the program: what a slot shows when the language file
// leaves it empty or no language file can be read. Kept equal to lang/LangEn.lng.
#include <cstdio>

#include "app/app_state.h"

namespace {

const char* const EnglishTexts[] = {
    "Update",                                                  // UpdateTitle
    "Backup",                                                  // BackupTitle
    "Code group",                                              // ColumnGroup
    "Start",                                                   // ColumnStart
    "End",                                                     // ColumnEnd
    "Progress",                                                // ColumnProgress
    "Start backup",                                            // StartBackup
    "Backup file:",                                            // BackupFile
    "Start update",                                            // StartUpdate
    "Update file:",                                            // UpdateFile
    "Current operation:",                                      // CurrentState
    "No phone connected",                                      // NoPhone
    "Phone in flash mode",                                     // PhoneAttached
    "Flash file split into images.",                           // ShxSplit
    "RAM loader started.",                                     // LoaderStarted
    "Uploading the RAM loader...",                             // LoaderUpload
    "Erasing the phone's memory...",                           // EraseBegin
    "Memory erased.",                                          // EraseDone
    "All code groups written; work files deleted.",            // GroupsWritten
    "Phone restarted. Update complete.",                       // PhoneRestarted
    "Flash file: ",                                            // ChosenBefore
    " selected.",                                              // ChosenAfter
    "Press \"Start update\" to write it into the phone.",      // ChosenNext
    "Error",                                                   // ErrorCaption
    "The SHX file cannot be opened.",                          // ShxOpen
    "The file does not begin with \"P2K Superfile\".",         // NotSuperfile
    "A command could not be sent to the phone.",               // SendFailed
    "Cannot open the image file:",                             // ImageOpen
    "The phone's identification could not be requested.",      // QueryFailed
    "The erase step could not set the start address.",         // EraseAddr
    "The code-group map could not be sent to the phone.",      // EraseMap
    "The phone did not accept the RAM loader's range (RQRC).", // LoaderRange
    "The RAM loader could not be started (JUMP).",             // LoaderJump
    "The list of images (CodeGroups.dat) cannot be opened.",   // ListOpen
    "Unknown version",                                         // NoVersion
    "No phone in flash mode is attached. Connect the phone in flash mode and try "
    "again.",                                            // BackupNoPhone
    "Warning",                                           // WarningCaption
    "Choose the superfile to save the backup to first.", // BackupNoFile
    "The flash file could not be split into images.",    // SplitFailed
    "No phone in flash mode is attached. Connect the phone in flash mode and try "
    "again.",                                                                  // UpdateNoPhone
    "Choose an existing flash file first.",                                    // UpdateNoFile
    "Backup complete.",                                                        // BackupDone
    "Options",                                                                 // OptionsButton
    "Cancel",                                                                  // Cancel
    "Apply",                                                                   // Apply
    "The settings were saved. A new language takes effect at the next start.", // OptionsSaved
    "Options",                                                                 // OptionsCaption
    "Language:",                                                               // Language
    "Write speed:",                                                            // WriteSpeed
    "Fast (8192 bytes)",                                                       // SpeedFast
    "Normal (4096 bytes)",                                                     // SpeedNormal
    "Safe (1280 bytes)",                                                       // SpeedSafe
    "The flash file is damaged: a record is malformed or runs past the end of the "
    "file. Nothing was written to the phone.", // FileDamaged
    "The USB library (libusb0.dll) is not installed. Install libusb-win32 to talk to "
    "the phone.", // UsbMissing
    "A phone in flash mode is attached but cannot be opened. On Linux this usually "
    "means no access right to the USB device: install the udev rule from the README "
    "and plug the phone in again.",                                      // PhoneNotOpened
    "Cannot create the image file:",                                     // ImageCreate
    "The write block size is invalid; choose a write speed in Options.", // BadBlockSize
    "The superfile could not be written:",                               // BuildFailed
    "The phone did not answer in time, or its answer was incomplete. The job was "
    "stopped.",                      // NoAnswer
    "The phone refused the command", // Refused
    "The flash file holds no image to write after the RAM loader. Nothing was sent to "
    "the phone.", // NothingToWrite
    "The first image of the flash file does not lie in the RAM loader's range, so it "
    "cannot be started as the loader. Nothing was sent to the phone.", // LoaderNotFirst
    "Some work files could not be deleted from the work folder:",      // SetNotRemoved
    "Another job is using the work folder; wait until it ends, or choose another "
    "folder:",                                                             // FolderBusy
    "The work folder cannot be created or written:",                       // FolderUnusable
    "The path is too long for this program; choose a shorter one:",        // PathTooLong
    "The backup file cannot be created; nothing was read from the phone:", // TargetUnusable
    "The backup file already exists; choose another name, or replace it (--force):", // TargetExists
    "Erasing the memory, waiting for the phone:",                                    // Erasing
    "The update stopped while starting the RAM loader.",           // UpdateStopLoader
    "The update stopped at the erase step; no image was written.", // UpdateStopErase
    "The update stopped while writing",                            // UpdateStopImage
    "The backup stopped while starting the RAM loader.",           // BackupStopLoader
    "The backup stopped while reading",                            // BackupStopRead
    "The phone went away: plug it in again in flash mode.",        // WhyGone
    "The phone did not answer in time.",                           // WhyNoAnswer
    "The phone refused a command.",                                // WhyRefused
    "A command could not be sent to the phone.",                   // WhyNotSent
    "Nothing was erased; the phone stays in flash mode. Run the same update again.", // StateBootLoader
    "The phone is still in flash mode with the RAM loader running, and its memory may "
    "be partly erased. Run the same update again; the image set stays in the work "
    "folder.",                                                                 // StateLoaderRunning
    "The phone is erased and stays in flash mode: run the same update again.", // StateErased
    "Nothing in the phone was changed; it stays in flash mode. Run the backup again; "
    "no backup file was written.",                                            // StateBackup
    "Interrupted before the phone was taken; nothing was sent to the phone.", // Interrupted
};

static_assert(sizeof EnglishTexts / sizeof EnglishTexts[0] == SlotLastInUse + 1,
              "one English text for every slot in use");

} // namespace

const char* lang_englishText(int slot) {
    if (slot < 0 || slot > SlotLastInUse)
        return "";
    return EnglishTexts[slot];
}

void lang_fillEmptySlots(TextTable* table) {
    for (int slot = 0; slot <= SlotLastInUse; ++slot)
        if (table->slots[slot][0] == '\0')
            std::snprintf(table->slots[slot], TextSlotSize, "%s", EnglishTexts[slot]);
}
