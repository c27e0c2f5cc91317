// The English texts built into the program: what a slot shows when the language file
// leaves it empty or no language file can be read. Kept equal to lang/LangEn.lng.
#include <cstdio>

#include "app/app_state.h"

namespace {

// Indexed by slot number, so the entries must follow the order of the TextSlot values; the comment
// after each entry names its slot without the Slot prefix. Literals written one after another
// without a comma join into a single entry, as for FileDamaged, so one text may span several
// source lines. %1 to %4 mark where msg_fill puts values: CliWaitLeft with the value 30 becomes
// "30 s, Ctrl-C to stop". Entries with the same words, such as BackupNoPhone and UpdateNoPhone,
// stay separate slots, so a language file may word them differently.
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
    "No phone in flash mode is attached. Connect the phone in flash mode and try again.", // BackupNoPhone
    "Warning",                                           // WarningCaption
    "Choose the superfile to save the backup to first.", // BackupNoFile
    "The flash file could not be split into images.",    // SplitFailed
    "No phone in flash mode is attached. Connect the phone in flash mode and try again.", // UpdateNoPhone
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
    "The flash file is damaged: a record is malformed or runs past the end of the file. "
    "Nothing was written to the phone.", // FileDamaged
    "The USB library (libusb0.dll) is not installed. Install libusb-win32 to talk to the "
    "phone.", // UsbMissing
    "A phone in flash mode is attached but cannot be opened. On Linux this usually means no "
    "access right to the USB device: install the udev rule from the README and plug the phone "
    "in again.",                                                         // PhoneNotOpened
    "Cannot create the image file:",                                     // ImageCreate
    "The write block size is invalid; choose a write speed in Options.", // BadBlockSize
    "The superfile could not be written:",                               // BuildFailed
    "The phone did not answer in time, or its answer was incomplete. The job was stopped.", // NoAnswer
    "The flash file failed its check and was not written; nothing was sent to the phone. What "
    "is wrong:", // FileCheckFailed
    "The flash file failed its check; it is written all the same, as asked (--force). What is "
    "wrong:",                      // FileCheckForced
    "Verify after writing",        // VerifyOption
    "Verifying",                   // Verifying
    "Verified:",                   // Verified
    "Written again and verified:", // VerifyRepaired
    "Reading back what was written found a difference that writing it again did not repair. "
    "The phone was not restarted and stays in flash mode; the files of the update are kept. "
    "Start the update again; if the difference stays, the phone's memory may be faulty. First "
    "differing KiB:",                                                       // VerifyFailed
    "Usage:",                                                               // CliUsage
    "Commands:",                                                            // CliCommands
    "Options:",                                                             // CliOptions
    "write an .sbf or .shx flash file into the attached phone",             // CliSumUpdate
    "read code groups out of the phone into a superfile",                   // CliSumBackup
    "split a flash file into the image set in the work folder",             // CliSumSplit
    "build a superfile from read-out images and Default.ldr",               // CliSumBuild
    "list a flash file's images: address, length, code group, check value", // CliSumInfo
    "show the connection and version texts as they change",                 // CliSumMonitor
    "list the phones in flash mode attached now",                           // CliSumDevices
    "show the help of a command",                                           // CliSumHelp
    "installation folder (Default.ldr, language files); default: the settings, then the "
    "packaged data folder", // CliOptInstallDir
    "folder for work files; default: a private temporary folder (update, backup), the current "
    "folder (split, build)", // CliOptWorkDir
    "en, it, a language file in the installation folder, or a path; default: the settings, "
    "then the locale",                      // CliOptLanguage
    "write block size: 8192, 4096 or 1280", // CliOptBlockSize
    "how long update and backup wait for a phone (default 30; 0: look once; -1: no limit)", // CliOptWait
    "the phone to use when several are attached, as '%1 devices' shows it", // CliOptDevice
    "print the list as JSON",                                               // CliOptJson
    "print the current state and exit",                                     // CliOptOnce
    "messages only: no log lines, no progress",                             // CliOptQuiet
    "also every frame on the wire, to standard error",                      // CliOptVerbose
    "write the whole run's log to FILE as well",                            // CliOptLog
    "this help; with a command, that command's help",                       // CliOptHelp
    "print the version",                                                    // CliOptVersion
    "LIST: code-group numbers among 1,2,4,5,8,15,17,18, comma-separated; empty for none "
    "(default: all eight)", // CliListLine
    "Exit status:",         // CliExitStatus
    "done",                 // CliExitDone
    "the job failed after the phone was touched (the message says what state it is in)", // CliExitFailed
    "usage error",                                                              // CliExitUsage
    "no phone in flash mode, or it cannot be opened",                           // CliExitNoPhone
    "the flash file or a work file was refused; nothing was sent to the phone", // CliExitRefused
    "interrupted before the phone was taken",                     // CliExitInterrupted
    "Try '%1 --help'.",                                           // CliTryHelp
    "give one flash file",                                        // CliErrOneFlashFile
    "give one output file",                                       // CliErrOneOutput
    "takes no arguments",                                         // CliErrNoArguments
    "no command given",                                           // CliErrNoCommand
    "unknown command:",                                           // CliErrUnknownCommand
    "unknown option:",                                            // CliErrUnknownOption
    "this option needs a value:",                                 // CliErrNeedsValue
    "--block-size must be 8192, 4096 or 1280",                    // CliErrBlockSize
    "--wait needs a number of seconds, 0 or -1",                  // CliErrWait
    "--groups takes code-group numbers among 1,2,4,5,8,15,17,18", // CliErrGroups
    "this option does not apply to this command:",                // CliErrNotForCommand
    "--device takes BUS:DEV as '%1 devices' shows them",          // CliErrDevice
    "cannot read the language file:",                             // CliErrLanguage
    "%1: superfile, %2 records (header says %3)",                 // CliInfoSuperfile
    "%1: SHX file, %2 images",                                    // CliInfoShx
    "address",                                                    // CliInfoAddress
    "length",                                                     // CliInfoLength
    "code group",                                                 // CliInfoGroup
    "check",                                                      // CliInfoCheck
    "descriptor",                                                 // CliInfoDescriptor
    "matches",                                                    // CliInfoMatches
    "DIFFERS",                                                    // CliInfoDiffers
    "none",                                                       // CliInfoNone
    "%1 descriptor check values differ from their records",       // CliInfoDiffering
    "RAM loader",                                                 // CliRamLoader
    "The flash file cannot be read:",                             // CliFlashUnreadable
    "%1 images in %2:",                                           // CliSplitDone
    "The image list cannot be read back.",                        // CliListUnreadable
    "The image set cannot be written in",                         // CliSetNotWritten
    "%1: superfile with the RAM loader and %2 code groups",       // CliBuildDone
    "missing:",                                                   // CliMissing
    "waiting up to %1 s for a phone in flash mode (22b8:1801)",   // CliWaiting
    "waiting for a phone in flash mode (22b8:1801)",              // CliWaitingNoLimit
    "%1 s, Ctrl-C to stop",                                       // CliWaitLeft
    "Ctrl-C to stop",                                             // CliWaitStop
    "No phone in flash mode (22b8:1801) is attached.",            // CliNoPhoneFound
    "A phone in flash mode was seen, but it cannot be opened.",   // CliSeenNotOpenable
    "Phones in flash mode: %1",                                   // CliDevicesFound
    "can be opened",                                              // CliOpenable
    "cannot be opened",                                           // CliNotOpenable
    "No access right to the USB device? Give the logged-in user and group plugdev the phone in "
    "flash mode with this rule in /etc/udev/rules.d/70-vantrel.rules, reload the rules and plug "
    "the phone in again:",                                                          // CliAccessHint
    "Several phones in flash mode are attached; choose one with --device BUS:DEV:", // CliSeveralPhones
    "No phone in flash mode at",                                // CliDeviceAbsent
    "Default.ldr was not found; looked in:",                    // CliLoaderLookedIn
    "erase",                                                    // CliStepErase
    "writing",                                                  // CliStepWrite
    "reading",                                                  // CliStepRead
    "left",                                                     // CliLeft
    "Update done: %1 images, %2 written in %3 (%4).",           // CliUpdateSummary
    "Backup done: %1 read in %2 (%3) into %4, code groups %5.", // CliBackupSummary
    "The update stopped part-way: the phone's memory may be incomplete. Keep the phone in "
    "flash mode and run the update again.", // CliUpdateStopped
    "The backup stopped; nothing was written to the phone's memory. Start the phone in flash "
    "mode again and retry.",                                                 // CliBackupStopped
    "Work files kept in",                                                    // CliWorkKept
    "The flash file does not exist.",                                        // CliNoFile
    "The write block size is invalid; use --block-size 8192, 4096 or 1280.", // CliBadBlockSize
    "Give the superfile to save the backup to.",                             // CliNoTarget
    "The USB library libusb-0.1 is not installed (Debian: package libusb-0.1-4; Windows: "
    "libusb-win32's libusb0.dll).", // CliUsbMissing
    "A phone in flash mode is attached but cannot be opened; '%1 devices' shows the "
    "access-right hint.",                                // CliPhoneNotOpened
    "The log file cannot be written:",                   // CliLogUnwritable
    "check a flash file without a phone",                // CliSumVerify
    "turn an .sbf into an .shx or an .shx into an .sbf", // CliSumConvert
    "update: write a file that failed its check (experts only); backup, build, convert: "
    "replace an existing output file",                       // CliOptForce
    "do not read back what was written",                     // CliOptNoVerify
    "give the input and the output file",                    // CliErrTwoFiles
    "converts an .sbf into an .shx or an .shx into an .sbf", // CliErrConvertKinds
    "checking",                                              // CliStepVerify
    "The phone refused the command",                         // Refused
    "The flash file holds no image to write after the RAM loader. Nothing was sent to the "
    "phone.", // NothingToWrite
    "The first image of the flash file does not lie in the RAM loader's range, so it cannot be "
    "started as the loader. Nothing was sent to the phone.",      // LoaderNotFirst
    "Some work files could not be deleted from the work folder:", // SetNotRemoved
    "Another job is using the work folder; wait until it ends, or choose another folder:", // FolderBusy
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
    "The phone is still in flash mode with the RAM loader running, and its memory may be "
    "partly erased. Run the same update again; the image set stays in the work folder.", // StateLoaderRunning
    "The phone is erased and stays in flash mode: run the same update again.", // StateErased
    "Nothing in the phone was changed; it stays in flash mode. Run the backup again; no backup "
    "file was written.",                                                      // StateBackup
    "Interrupted before the phone was taken; nothing was sent to the phone.", // Interrupted
    "The flash file does not exist:",                                         // CliFileMissing
    "This is a folder, not a flash file:",                                    // CliFileIsFolder
    "No access right to the USB device? The udev rule %1 is installed: join the group plugdev "
    "(sudo usermod -aG plugdev $USER) and log in again, or unplug the phone and plug it in "
    "again.", // CliAccessHintInstalled
    "No access to the phone? Windows needs the libusb-win32 driver for the phone in flash mode "
    "(USB 22B8:1801); README.txt says how to install it.", // CliDriverHint
    "The update is written and read back, but the phone refused to restart: it stays in flash mode "
    "with the new software in it. Switch it off and on again (take the battery out for a moment) "
    "to start it.", // RestartRefused
    "The phone is being written; stopping now could leave it unusable, so the update goes on.", // WriteGoesOn
    "Interrupted: the backup stopped. Nothing in the phone was changed; it stays in flash mode. No "
    "backup file was written.", // BackupInterrupted
    "The output file already exists; choose another name, or replace it (--force):", // OutputExists
    "the backup file must end in .sbf:", // CliErrBackupTarget
    "The RAM loader file is too short for the RAM loader's table; nothing was sent to the phone:", // LoaderTooShort
    "The phone chosen with --device left; a phone in flash mode is now at", // DeviceLeft
    "To use it, run the command again with --device",                       // PinNow
};

// Counts the entries only. Adding or removing a slot without its text makes the count differ from
// SlotLastInUse + 1 and stops the build. So does a dropped comma, which joins two texts into one.
// Two swapped entries keep the count and pass, so the order has to be kept by hand against the
// slot list.
static_assert(sizeof EnglishTexts / sizeof EnglishTexts[0] == SlotLastInUse + 1,
              "one English text for every slot in use");

} // namespace

// Returns the built-in text for slots 0 through SlotLastInUse. Any other number gives the empty
// string rather than reading past the array: a negative one, or a slot from SlotLastInUse + 1 to
// TextSlotCount - 1, which the table has room for but which has no built-in text. The returned
// pointer refers to a string literal, so it stays valid for the whole run.
const char* lang_englishText(int slot) {
    if (slot < 0 || slot > SlotLastInUse)
        return "";
    return EnglishTexts[slot];
}

// Copies the English text into each slot in use whose first character is the terminator. A slot
// holding any text at all, however short, is left as it is. lang_load calls this after every load,
// even when the file could not be opened. With a table that is still zero-initialised, every slot
// in use then ends with its English text.
void lang_fillEmptySlots(TextTable* table) {
    // Bounded by SlotLastInUse, so slots above it are never touched and whatever a newer language
    // file put there stays. Copying through "%s" keeps a '%1' in the English text literal, leaving
    // it for msg_fill. snprintf stops at TextSlotSize - 1 characters and always writes the
    // terminator, so a text longer than 511 characters is shortened instead of running past its
    // slot.
    for (int slot = 0; slot <= SlotLastInUse; ++slot)
        if (table->slots[slot][0] == '\0')
            std::snprintf(table->slots[slot], TextSlotSize, "%s", EnglishTexts[slot]);
}
