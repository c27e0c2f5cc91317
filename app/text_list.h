// The language texts, one row per slot in the order of the language files' lines: the
// slot's name (the name in front of '=' in every lang/*.lng) and its English text. The one
// list from which the slot names (app/text_slots.h) and the built-in English
// (app/lang_english.cpp) are made. A new text is a new last row here and a new last line
// in every language file. Included with TEXT_SLOT(name, english) defined; no include guard.
TEXT_SLOT(UpdateTitle, "Update")
TEXT_SLOT(BackupTitle, "Backup")
TEXT_SLOT(ColumnGroup, "Code group")
TEXT_SLOT(ColumnStart, "Start")
TEXT_SLOT(ColumnEnd, "End")
TEXT_SLOT(ColumnProgress, "Progress")
TEXT_SLOT(StartBackup, "Start backup")
TEXT_SLOT(BackupFile, "Backup file:")
TEXT_SLOT(StartUpdate, "Start update")
TEXT_SLOT(UpdateFile, "Update file:")
TEXT_SLOT(CurrentState, "Current operation:")
TEXT_SLOT(NoPhone, "No phone connected")
TEXT_SLOT(PhoneAttached, "Phone in flash mode")
TEXT_SLOT(ShxSplit, "Flash file split into images.")
TEXT_SLOT(LoaderStarted, "RAM loader started.")
TEXT_SLOT(LoaderUpload, "Uploading the RAM loader...")
TEXT_SLOT(EraseBegin, "Erasing the phone's memory...")
TEXT_SLOT(EraseDone, "Memory erased.")
TEXT_SLOT(GroupsWritten, "All code groups written; work files deleted.")
TEXT_SLOT(PhoneRestarted, "Phone restarted. Update complete.")
TEXT_SLOT(ChosenBefore, "Flash file: ")
TEXT_SLOT(ChosenAfter, " selected.")
TEXT_SLOT(ChosenNext, "Press \"Start update\" to write it into the phone.")
TEXT_SLOT(ErrorCaption, "Error")
TEXT_SLOT(ShxOpen, "The SHX file cannot be opened.")
TEXT_SLOT(NotSuperfile, "The file does not begin with \"P2K Superfile\".")
TEXT_SLOT(SendFailed, "A command could not be sent to the phone.")
TEXT_SLOT(ImageOpen, "Cannot open the image file:")
TEXT_SLOT(QueryFailed, "The phone's identification could not be requested.")
TEXT_SLOT(EraseAddr, "The erase step could not set the start address.")
TEXT_SLOT(EraseMap, "The code-group map could not be sent to the phone.")
TEXT_SLOT(LoaderRange, "The phone did not accept the RAM loader's range (RQRC).")
TEXT_SLOT(LoaderJump, "The RAM loader could not be started (JUMP).")
TEXT_SLOT(ListOpen, "The list of images (CodeGroups.dat) cannot be opened.")
TEXT_SLOT(NoVersion, "Unknown version")
TEXT_SLOT(BackupNoPhone,
          "No phone in flash mode is attached. Connect the phone in flash mode and try again.")
TEXT_SLOT(WarningCaption, "Warning")
TEXT_SLOT(BackupNoFile, "Choose the superfile to save the backup to first.")
TEXT_SLOT(SplitFailed, "The flash file could not be split into images.")
TEXT_SLOT(UpdateNoPhone,
          "No phone in flash mode is attached. Connect the phone in flash mode and try again.")
TEXT_SLOT(UpdateNoFile, "Choose an existing flash file first.")
TEXT_SLOT(BackupDone, "Backup complete.")
TEXT_SLOT(OptionsButton, "Options")
TEXT_SLOT(Cancel, "Cancel")
TEXT_SLOT(Apply, "Apply")
TEXT_SLOT(OptionsSaved, "The settings were saved. A new language takes effect at the next start.")
TEXT_SLOT(OptionsCaption, "Options")
TEXT_SLOT(Language, "Language:")
TEXT_SLOT(WriteSpeed, "Write speed:")
TEXT_SLOT(SpeedFast, "Fast (8192 bytes)")
TEXT_SLOT(SpeedNormal, "Normal (4096 bytes)")
TEXT_SLOT(SpeedSafe, "Safe (1280 bytes)")
// Texts the window program shows beyond the first 52.
TEXT_SLOT(FileDamaged,
          "The flash file is damaged: a record is malformed or runs past the end of the file. "
          "Nothing was written to the phone.")
TEXT_SLOT(UsbMissing,
          "The USB library (libusb0.dll) is not installed. Install libusb-win32 to talk to the "
          "phone.")
TEXT_SLOT(
    PhoneNotOpened,
    "A phone in flash mode is attached but cannot be opened. On Linux this usually means no "
    "access right to the USB device: install the udev rule from the README and plug the phone "
    "in again.")
TEXT_SLOT(ImageCreate, "Cannot create the image file:")
TEXT_SLOT(BadBlockSize, "The write block size is invalid; choose a write speed in Options.")
TEXT_SLOT(BuildFailed, "The superfile could not be written:")
TEXT_SLOT(NoAnswer,
          "The phone did not answer in time, or its answer was incomplete. The job was stopped.")
// FileCheckFailed: the flash file has errors; the findings follow
TEXT_SLOT(
    FileCheckFailed,
    "The flash file failed its check and was not written; nothing was sent to the phone. What "
    "is wrong:")
// FileCheckForced: the same, written all the same (--force); the findings follow
TEXT_SLOT(
    FileCheckForced,
    "The flash file failed its check; it is written all the same, as asked (--force). What is "
    "wrong:")
// VerifyOption: Options check box: read back after writing
TEXT_SLOT(VerifyOption, "Verify after writing")
// Verifying: log: a group is being read back; its name and n/m follow
TEXT_SLOT(Verifying, "Verifying")
// Verified: log: a group read back equal; its name follows
TEXT_SLOT(Verified, "Verified:")
// VerifyRepaired: log: a KiB written again and then equal; group, address follow
TEXT_SLOT(VerifyRepaired, "Written again and verified:")
// VerifyFailed: a KiB still differs after writing again; group, address follow
TEXT_SLOT(
    VerifyFailed,
    "Reading back what was written found a difference that writing it again did not repair. "
    "The phone was not restarted and stays in flash mode; the files of the update are kept. "
    "Start the update again; if the difference stays, the phone's memory may be faulty. First "
    "differing KiB:")
// The command line's own words, and its wording of texts written for the window.
TEXT_SLOT(CliUsage, "Usage:")
TEXT_SLOT(CliCommands, "Commands:")
TEXT_SLOT(CliOptions, "Options:")
TEXT_SLOT(CliSumUpdate, "write an .sbf or .shx flash file into the attached phone")
TEXT_SLOT(CliSumBackup, "read code groups out of the phone into a superfile")
TEXT_SLOT(CliSumSplit, "split a flash file into the image set in the work folder")
TEXT_SLOT(CliSumBuild, "build a superfile from read-out images and Default.ldr")
TEXT_SLOT(CliSumInfo, "list a flash file's images: address, length, code group, check value")
TEXT_SLOT(CliSumMonitor, "show the connection and version texts as they change")
TEXT_SLOT(CliSumDevices, "list the phones in flash mode attached now")
TEXT_SLOT(CliSumHelp, "show the help of a command")
TEXT_SLOT(CliOptInstallDir,
          "installation folder (Default.ldr, language files); default: the settings, then the "
          "packaged data folder")
TEXT_SLOT(
    CliOptWorkDir,
    "folder for work files; default: a private temporary folder (update, backup), the current "
    "folder (split, build)")
TEXT_SLOT(CliOptLanguage,
          "en, it, a language file in the installation folder, or a path; default: the settings, "
          "then the locale")
TEXT_SLOT(CliOptBlockSize, "write block size: 8192, 4096 or 1280")
TEXT_SLOT(CliOptWait,
          "how long update and backup wait for a phone (default 30; 0: look once; -1: no limit)")
TEXT_SLOT(CliOptDevice, "the phone to use when several are attached, as '%1 devices' shows it")
TEXT_SLOT(CliOptJson, "print the list as JSON")
TEXT_SLOT(CliOptOnce, "print the current state and exit")
TEXT_SLOT(CliOptQuiet, "messages only: no log lines, no progress")
TEXT_SLOT(CliOptVerbose, "also every frame on the wire, to standard error")
TEXT_SLOT(CliOptLog, "write the whole run's log to FILE as well")
TEXT_SLOT(CliOptHelp, "this help; with a command, that command's help")
TEXT_SLOT(CliOptVersion, "print the version")
TEXT_SLOT(CliListLine,
          "LIST: code-group numbers among 1,2,4,5,8,15,17,18, comma-separated; empty for none "
          "(default: all eight)")
TEXT_SLOT(CliExitStatus, "Exit status:")
TEXT_SLOT(CliExitDone, "done")
TEXT_SLOT(CliExitFailed,
          "the job failed after the phone was touched (the message says what state it is in)")
TEXT_SLOT(CliExitUsage, "usage error")
TEXT_SLOT(CliExitNoPhone, "no phone in flash mode, or it cannot be opened")
TEXT_SLOT(CliExitRefused,
          "the flash file or a work file was refused; nothing was sent to the phone")
TEXT_SLOT(CliExitInterrupted, "interrupted before the phone was taken")
TEXT_SLOT(CliTryHelp, "Try '%1 --help'.")
TEXT_SLOT(CliErrOneFlashFile, "give one flash file")
TEXT_SLOT(CliErrOneOutput, "give one output file")
TEXT_SLOT(CliErrNoArguments, "takes no arguments")
TEXT_SLOT(CliErrNoCommand, "no command given")
TEXT_SLOT(CliErrUnknownCommand, "unknown command:")
TEXT_SLOT(CliErrUnknownOption, "unknown option:")
TEXT_SLOT(CliErrNeedsValue, "this option needs a value:")
TEXT_SLOT(CliErrBlockSize, "--block-size must be 8192, 4096 or 1280")
TEXT_SLOT(CliErrWait, "--wait needs a number of seconds, 0 or -1")
TEXT_SLOT(CliErrGroups, "--groups takes code-group numbers among 1,2,4,5,8,15,17,18")
TEXT_SLOT(CliErrNotForCommand, "this option does not apply to this command:")
TEXT_SLOT(CliErrDevice, "--device takes BUS:DEV as '%1 devices' shows them")
TEXT_SLOT(CliErrLanguage, "cannot read the language file:")
TEXT_SLOT(CliInfoSuperfile, "%1: superfile, %2 records (header says %3)")
TEXT_SLOT(CliInfoShx, "%1: SHX file, %2 images")
TEXT_SLOT(CliInfoAddress, "address")
TEXT_SLOT(CliInfoLength, "length")
TEXT_SLOT(CliInfoGroup, "code group")
TEXT_SLOT(CliInfoCheck, "check")
TEXT_SLOT(CliInfoDescriptor, "descriptor")
TEXT_SLOT(CliInfoMatches, "matches")
TEXT_SLOT(CliInfoDiffers, "DIFFERS")
TEXT_SLOT(CliInfoNone, "none")
TEXT_SLOT(CliInfoDiffering, "%1 descriptor check values differ from their records")
TEXT_SLOT(CliRamLoader, "RAM loader")
TEXT_SLOT(CliFlashUnreadable, "The flash file cannot be read:")
TEXT_SLOT(CliSplitDone, "%1 images in %2:")
TEXT_SLOT(CliListUnreadable, "The image list cannot be read back.")
TEXT_SLOT(CliSetNotWritten, "The image set cannot be written in")
TEXT_SLOT(CliBuildDone, "%1: superfile with the RAM loader and %2 code groups")
TEXT_SLOT(CliMissing, "missing:")
TEXT_SLOT(CliWaiting, "waiting up to %1 s for a phone in flash mode (22b8:1801)")
TEXT_SLOT(CliWaitingNoLimit, "waiting for a phone in flash mode (22b8:1801)")
TEXT_SLOT(CliWaitLeft, "%1 s, Ctrl-C to stop")
TEXT_SLOT(CliWaitStop, "Ctrl-C to stop")
TEXT_SLOT(CliNoPhoneFound, "No phone in flash mode (22b8:1801) is attached.")
TEXT_SLOT(CliSeenNotOpenable, "A phone in flash mode was seen, but it cannot be opened.")
TEXT_SLOT(CliDevicesFound, "Phones in flash mode: %1")
TEXT_SLOT(CliOpenable, "can be opened")
TEXT_SLOT(CliNotOpenable, "cannot be opened")
TEXT_SLOT(
    CliAccessHint,
    "No access right to the USB device? Give the logged-in user and group plugdev the phone in "
    "flash mode with this rule in /etc/udev/rules.d/70-vantrel.rules, reload the rules and plug "
    "the phone in again:")
TEXT_SLOT(CliSeveralPhones,
          "Several phones in flash mode are attached; choose one with --device BUS:DEV:")
TEXT_SLOT(CliDeviceAbsent, "No phone in flash mode at")
TEXT_SLOT(CliLoaderLookedIn, "Default.ldr was not found; looked in:")
TEXT_SLOT(CliStepErase, "erase")
TEXT_SLOT(CliStepWrite, "writing")
TEXT_SLOT(CliStepRead, "reading")
TEXT_SLOT(CliLeft, "left")
TEXT_SLOT(CliUpdateSummary, "Update done: %1 images, %2 written in %3 (%4).")
TEXT_SLOT(CliBackupSummary, "Backup done: %1 read in %2 (%3) into %4, code groups %5.")
TEXT_SLOT(CliUpdateStopped,
          "The update stopped part-way: the phone's memory may be incomplete. Keep the phone in "
          "flash mode and run the update again.")
TEXT_SLOT(CliBackupStopped,
          "The backup stopped; nothing was written to the phone's memory. Start the phone in flash "
          "mode again and retry.")
TEXT_SLOT(CliWorkKept, "Work files kept in")
TEXT_SLOT(CliNoFile, "The flash file does not exist.")
TEXT_SLOT(CliBadBlockSize, "The write block size is invalid; use --block-size 8192, 4096 or 1280.")
TEXT_SLOT(CliNoTarget, "Give the superfile to save the backup to.")
TEXT_SLOT(CliUsbMissing,
          "The USB library libusb-0.1 is not installed (Debian: package libusb-0.1-4; Windows: "
          "libusb-win32's libusb0.dll).")
TEXT_SLOT(CliPhoneNotOpened,
          "A phone in flash mode is attached but cannot be opened; '%1 devices' shows the "
          "access-right hint.")
TEXT_SLOT(CliLogUnwritable, "The log file cannot be written:")
TEXT_SLOT(CliSumVerify, "check a flash file without a phone")
TEXT_SLOT(CliSumConvert, "turn an .sbf into an .shx or an .shx into an .sbf")
TEXT_SLOT(CliOptForce,
          "update: write a file that failed its check (experts only); backup, build, convert: "
          "replace an existing output file")
TEXT_SLOT(CliOptNoVerify, "do not read back what was written")
TEXT_SLOT(CliErrTwoFiles, "give the input and the output file")
TEXT_SLOT(CliErrConvertKinds, "converts an .sbf into an .shx or an .shx into an .sbf")
TEXT_SLOT(CliStepVerify, "checking")
// Refused: the command, its address and the answer follow
// The job path's messages: what failed, why, the phone's state, what to do next.
TEXT_SLOT(Refused, "The phone refused the command")
TEXT_SLOT(NothingToWrite,
          "The flash file holds no image to write after the RAM loader. Nothing was sent to the "
          "phone.")
TEXT_SLOT(
    LoaderNotFirst,
    "The first image of the flash file does not lie in the RAM loader's range, so it cannot be "
    "started as the loader. Nothing was sent to the phone.")
// SetNotRemoved: the work folder follows
TEXT_SLOT(SetNotRemoved, "Some work files could not be deleted from the work folder:")
// FolderBusy: the work folder follows
TEXT_SLOT(FolderBusy,
          "Another job is using the work folder; wait until it ends, or choose another folder:")
// FolderUnusable: the work folder follows
TEXT_SLOT(FolderUnusable, "The work folder cannot be created or written:")
// PathTooLong: the path follows
TEXT_SLOT(PathTooLong, "The path is too long for this program; choose a shorter one:")
// TargetUnusable: the backup file follows
TEXT_SLOT(TargetUnusable, "The backup file cannot be created; nothing was read from the phone:")
// TargetExists: the backup file follows
TEXT_SLOT(TargetExists,
          "The backup file already exists; choose another name, or replace it (--force):")
// Erasing: the seconds follow
TEXT_SLOT(Erasing, "Erasing the memory, waiting for the phone:")
TEXT_SLOT(UpdateStopLoader, "The update stopped while starting the RAM loader.")
TEXT_SLOT(UpdateStopErase, "The update stopped at the erase step; no image was written.")
// UpdateStopImage: the code group and address follow
TEXT_SLOT(UpdateStopImage, "The update stopped while writing")
TEXT_SLOT(BackupStopLoader, "The backup stopped while starting the RAM loader.")
// BackupStopRead: the code group and address follow
TEXT_SLOT(BackupStopRead, "The backup stopped while reading")
TEXT_SLOT(WhyGone, "The phone went away: plug it in again in flash mode.")
TEXT_SLOT(WhyNoAnswer, "The phone did not answer in time.")
TEXT_SLOT(WhyRefused, "The phone refused a command.")
TEXT_SLOT(WhyNotSent, "A command could not be sent to the phone.")
TEXT_SLOT(StateBootLoader,
          "Nothing was erased; the phone stays in flash mode. Run the same update again.")
TEXT_SLOT(StateLoaderRunning,
          "The phone is still in flash mode with the RAM loader running, and its memory may be "
          "partly erased. Run the same update again; the image set stays in the work folder.")
TEXT_SLOT(StateErased, "The phone is erased and stays in flash mode: run the same update again.")
TEXT_SLOT(
    StateBackup,
    "Nothing in the phone was changed; it stays in flash mode. Run the backup again; no backup "
    "file was written.")
// Interrupted: The command line's words on the flash file given and on access to the phone.
TEXT_SLOT(Interrupted, "Interrupted before the phone was taken; nothing was sent to the phone.")
// CliFileMissing: the path follows
// The command line's words on the flash file given and on access to the phone.
TEXT_SLOT(CliFileMissing, "The flash file does not exist:")
// CliFileIsFolder: the path follows
TEXT_SLOT(CliFileIsFolder, "This is a folder, not a flash file:")
// CliAccessHintInstalled: %1: the rule's path
TEXT_SLOT(
    CliAccessHintInstalled,
    "No access right to the USB device? The udev rule %1 is installed: join the group plugdev "
    "(sudo usermod -aG plugdev $USER) and log in again, or unplug the phone and plug it in "
    "again.")
// CliDriverHint: Windows: a phone seen that cannot be opened
TEXT_SLOT(
    CliDriverHint,
    "No access to the phone? Windows needs the libusb-win32 driver for the phone in flash mode "
    "(USB 22B8:1801); README.txt says how to install it.")
// The command line's lines that came later.
TEXT_SLOT(
    CliJobGoesOn,
    "The phone is being written or read; stopping now could leave it unusable, so the job goes on.")
TEXT_SLOT(CliConvertWritten, "%1 written from %2")
TEXT_SLOT(CliConvertRefused, "%1 failed its check (%2); nothing was written.")
TEXT_SLOT(CliConvertUnreadable, "The input file cannot be read:")
TEXT_SLOT(CliConvertUnwritable, "The output file cannot be written:")
TEXT_SLOT(CliConvertFailed, "The file cannot be converted:")
TEXT_SLOT(CliErrLogIsJobFile, "--log names a file the command reads or writes:")
TEXT_SLOT(BuildNothing, "The code-group images are all empty: a superfile of them would write "
                        "nothing into a phone. No superfile was written:")
TEXT_SLOT(CheckNotFlashFile, "not a flash file: it does not begin with \"P2K Superfile\"")
TEXT_SLOT(CheckShxUnderSbfName,
          "S-records follow the leading text: this is an SHX file, name it .shx")
TEXT_SLOT(CheckLeadingTextLonger,
          "the leading text is \"P2K Superfile\" followed by more characters")
TEXT_SLOT(CheckHeaderCut, "the file ends inside the 8172-byte header (%1 bytes)")
TEXT_SLOT(CheckStrayBytes, "%1 bytes that are no record before the record header at offset %2 (a "
                           "damaged record header is skipped this way)")
TEXT_SLOT(CheckCutInRecordHeader, "the file ends inside a record header (%1 of 17 bytes)")
TEXT_SLOT(CheckTailBytes, "%1 bytes at the end of the file belong to no record")
TEXT_SLOT(CheckPadding, "%1 bytes of padding (%2) after the last record (passed over)")
TEXT_SLOT(CheckHeaderPaddingNotZero, "record header bytes 1 to 5 are not zero")
TEXT_SLOT(CheckRecordPastEnd,
          "the record's length %1 runs past the end of the file (%2 bytes left)")
TEXT_SLOT(
    CheckChecksumDiffers,
    "the image's check value %1 differs from its descriptor's %2 (offset %3): the image is damaged")
TEXT_SLOT(CheckNoTrailerAtEnd, "the file ends without the last record's trailer")
TEXT_SLOT(CheckNoTrailer, "the record has no trailer")
TEXT_SLOT(CheckTrailerDamaged, "the record's trailer is not 00 00 00 00 03 02 02 00 00 00 00 03")
TEXT_SLOT(CheckCountDiffers, "the header says %1 records, the file holds %2")
TEXT_SLOT(CheckNoDescriptorDamaged, "no descriptor names this record's address; a descriptor names "
                                    "an address no record has: the record header may be damaged")
TEXT_SLOT(CheckNoDescriptor, "no descriptor names this record's address")
TEXT_SLOT(CheckDescriptorUnmatched, "the descriptor names an address that no record has")
TEXT_SLOT(CheckLowerHex, "a lower-case hex digit '%1' at column %2 (only upper case is read)")
TEXT_SLOT(CheckNotHex, "a character that is no hex digit (%1) at column %2")
TEXT_SLOT(CheckOddDigits, "the record has an odd number of hex digits or none")
TEXT_SLOT(CheckCountMismatch, "the count says %1 bytes follow, the line holds %2")
TEXT_SLOT(CheckCountBelow5, "an S3 record needs a count of at least 5 (address and checksum)")
TEXT_SLOT(CheckRecordChecksum, "checksum %1, the record's bytes give %2")
TEXT_SLOT(CheckGap, "a gap of %1 bytes after %2: the splitter joins the block's records back to "
                    "back, so this data would land at the wrong address")
TEXT_SLOT(CheckStepBack, "steps back %1 bytes from %2: the splitter joins the block's records back "
                         "to back, so this data would land at the wrong address")
TEXT_SLOT(CheckBlockPastEnd, "the record runs past the 32-bit address space")
TEXT_SLOT(
    CheckTextWithRecord,
    "text that is no S-record holds \"S3\" or \"S7\", which the splitter would read as a record")
TEXT_SLOT(CheckText, "text that is no S-record (passed over)")
TEXT_SLOT(CheckRecordInsideRecord,
          "\"S%1\" inside a record, which the splitter would read as a record")
TEXT_SLOT(CheckS7Checksum, "S7 checksum %1, the record's bytes give %2")
TEXT_SLOT(CheckS7EndsNoBlock, "S7 ends no block")
TEXT_SLOT(CheckOtherRecordType, "S%1 record passed over (only S3 data and S7 ends are read)")
TEXT_SLOT(CheckUnknownRecordType, "unknown record type (passed over)")
TEXT_SLOT(CheckEndsInsideBlock, "the file ends inside a block: its last block has no S7 end record")
TEXT_SLOT(
    CheckCountRecordDiffers,
    "the S%1 count record says %2 data records, %3 came since the previous count or header record")
TEXT_SLOT(
    CheckLineEnds,
    "blanks, tabs or line ends other than LF and CR LF around the records (read all the same)")
TEXT_SLOT(CheckLineTooLong, "a line longer than %1 characters")
TEXT_SLOT(CheckNoImage, "no image in the file: nothing to write")
TEXT_SLOT(CheckLoaderOutside,
          "the first image (the RAM loader, %1 bytes) is not inside the loader's range %2-%3")
TEXT_SLOT(CheckLoaderEmpty, "the RAM loader is 0 bytes long")
TEXT_SLOT(CheckEmptyImage, "an image of 0 bytes: it writes nothing")
TEXT_SLOT(CheckNothingToWrite,
          "nothing to write into flash: no image byte lies outside the RAM loader's range %1-%2")
TEXT_SLOT(CheckPastAddressSpace, "address + length (%1 bytes) runs past the 32-bit address space")
TEXT_SLOT(
    CheckUnknownMemory,
    "%1 bytes at %2 lie outside all known memory (the code groups and the code-group map's ranges)")
TEXT_SLOT(CheckSameAddressSameBytes,
          "a second image at %1 with the same bytes (the first begins at %2)")
TEXT_SLOT(CheckSameAddressOtherBytes, "a second image at %1 with other bytes (the first begins at "
                                      "%2): it would replace the first in the image set")
TEXT_SLOT(CheckOverlapOtherBytes,
          "%1 bytes overlap the image at %2 (which begins at %3) with other bytes")
TEXT_SLOT(CheckTooManyImages, "more than %1 images")
TEXT_SLOT(CheckUnreadable, "the file cannot be read")
TEXT_SLOT(BackupNothingTicked,
          "Tick at least one code group to back up. Nothing was sent to the phone.")
TEXT_SLOT(CloseRefused, "A job is using the phone: the window can be closed once it is over.")
TEXT_SLOT(WritingImage, "Writing %1, %2 of %3, %4 MB")
TEXT_SLOT(PlaceAt, "%1 at %2")
TEXT_SLOT(Answered, "its answer was \"%1\".")
TEXT_SLOT(DamagedAdvice,
          "Get the file again from where it came from; 'vantrel verify' lists all findings.")
TEXT_SLOT(ReplaceBackup, "The backup file already exists. Replace it?")
TEXT_SLOT(LoaderReused,
          "The RAM loader is still running in the phone: the update goes on from the erase step.")
TEXT_SLOT(RestartRefused, "The update is written and read back, but the phone refused to restart: "
                          "it stays in flash mode with the new software in it. Switch it off and "
                          "on again (take the battery out for a moment) to start it.")
TEXT_SLOT(
    WriteGoesOn,
    "The phone is being written; stopping now could leave it unusable, so the update goes on.")
TEXT_SLOT(BackupInterrupted, "Interrupted: the backup stopped. Nothing in the phone was changed; "
                             "it stays in flash mode. No backup file was written.")
TEXT_SLOT(OutputExists,
          "The output file already exists; choose another name, or replace it (--force):")
TEXT_SLOT(CliErrBackupTarget, "the backup file must end in .sbf:")
TEXT_SLOT(
    LoaderTooShort,
    "The RAM loader file is too short for the RAM loader's table; nothing was sent to the phone:")
TEXT_SLOT(DeviceLeft, "The phone chosen with --device left; a phone in flash mode is now at")
TEXT_SLOT(PinNow, "To use it, run the command again with --device")
// The file check's words around its findings: "line 3: error: ...", "2 errors, 1 warning".
TEXT_SLOT(CheckWordLine, "line")
TEXT_SLOT(CheckWordOffset, "offset")
TEXT_SLOT(CheckWordError, "error")
TEXT_SLOT(CheckWordWarning, "warning")
TEXT_SLOT(CheckOneError, "%1 error")
TEXT_SLOT(CheckErrors, "%1 errors")
TEXT_SLOT(CheckOneWarning, "%1 warning")
TEXT_SLOT(CheckWarnings, "%1 warnings")
TEXT_SLOT(CliVerifyFit, "fit to write")
TEXT_SLOT(CliVerifyNotFit, "do not write this file")
TEXT_SLOT(CliVerifyNotListed, "%1 further findings not listed")
TEXT_SLOT(WebConnect, "Connect")
TEXT_SLOT(WebConnectLabel, "Connect a phone in flash mode")
TEXT_SLOT(WebPhoneStatus, "Phone status")
TEXT_SLOT(WebPanels, "Panels")
TEXT_SLOT(WebTools, "Tools")
TEXT_SLOT(WebAbout, "About")
TEXT_SLOT(WebFlashFileLabel, "Flash file (.sbf or .shx)")
TEXT_SLOT(WebDropHint, "or drop a .sbf or .shx file here")
TEXT_SLOT(WebFileCheck, "File check")
TEXT_SLOT(WebLoaderFile, "RAM loader (Default.ldr):")
TEXT_SLOT(WebLoaderFileLabel, "RAM loader file Default.ldr")
TEXT_SLOT(WebCodeGroups, "Code groups")
TEXT_SLOT(WebSave, "Save %1 (%2 bytes)")
TEXT_SLOT(WebToolsIntro, "These work on a file alone; no phone is needed.")
TEXT_SLOT(WebFlashFile, "Flash file:")
TEXT_SLOT(WebToolsFileLabel, "Flash file for the tools")
TEXT_SLOT(WebInfo, "Info")
TEXT_SLOT(WebCheck, "Check")
TEXT_SLOT(WebConvert, "Convert")
TEXT_SLOT(WebToolOutput, "Tool output")
TEXT_SLOT(WebAboutWhat,
          ": updates and backs up P2K phones in flash mode, in the browser, over WebUSB.")
TEXT_SLOT(WebPrivacy, "Nothing leaves this computer: files are read and written by the page alone.")
TEXT_SLOT(WebCurrentOperation, "Current operation")
TEXT_SLOT(WebLog, "Log")
TEXT_SLOT(WebOk, "OK")
TEXT_SLOT(
    WebNotOpened,
    "The phone was found but could not be opened (%1). On Windows the browser needs the WinUSB "
    "driver for the phone; close any other program that holds it, then press Connect again.")
TEXT_SLOT(WebOpenRefused, "refused")
TEXT_SLOT(WebNoWebUsb, "This browser offers no WebUSB. Open the page in a browser that has it "
                       "(Chrome, Edge, Opera), from https or http://127.0.0.1.")
TEXT_SLOT(WebNotChosen, "No phone could be chosen: %1")
TEXT_SLOT(WebPhoneLeft, "The phone has left the bus (it restarts or powers down after a job, or it "
                        "was unplugged). When it is back in flash mode, press Connect.")
TEXT_SLOT(WebNotFlashName, "Refused: choose a .sbf or .shx file.")
TEXT_SLOT(WebRefusedFile, "Refused, this file cannot be written:")
TEXT_SLOT(WebCheckResult, "File check:")
TEXT_SLOT(WebChooseFile, "Choose a .sbf or .shx file.")
TEXT_SLOT(WebChooseFileFirst, "Choose a .sbf or .shx file first.")
TEXT_SLOT(WebNotReadable, "Not a flash file that can be read.")
TEXT_SLOT(WebImages, "%1: %2 images")
TEXT_SLOT(WebImagesHeader, "address        length  check")
TEXT_SLOT(WebRefused, "Refused:")
TEXT_SLOT(WebMayBeWritten, "May be written:")
TEXT_SLOT(WebNotConverted, "Not converted:")
TEXT_SLOT(WebConverted, "Converted to %1.")
TEXT_SLOT(WebFault, "The program stopped on an internal fault (%1). Reload the page; if a job was "
                    "running, the phone may need the update again.")
