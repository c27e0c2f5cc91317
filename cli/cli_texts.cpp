#include "cli/cli_texts.h"

#include "app/app_state.h"

namespace {

// English defaults, in slot order from the first slot of the command line.
const char* const DefaultTexts[] = {
    "Usage:",
    "Commands:",
    "Options:",
    "write an .sbf or .shx flash file into the attached phone",
    "read code groups out of the phone into a superfile",
    "split a flash file into the image set in the work folder",
    "build a superfile from read-out images and Default.ldr",
    "list a flash file's images: address, length, code group, check value",
    "show the connection and version texts as they change",
    "list the phones in flash mode attached now",
    "show the help of a command",
    "installation folder (Default.ldr, language files); default: the settings, then the packaged "
    "data folder",
    "folder for work files; default: a private temporary folder (update, backup), the current "
    "folder (split, build)",
    "en, it, a language file in the installation folder, or a path; default: the settings, then "
    "the locale",
    "write block size: 8192, 4096 or 1280",
    "how long update and backup wait for a phone (default 30; 0: look once; -1: no limit)",
    "the phone to use when several are attached, as '%1 devices' shows it",
    "print the list as JSON",
    "print the current state and exit",
    "messages only: no log lines, no progress",
    "also every frame on the wire, to standard error",
    "write the whole run's log to FILE as well",
    "this help; with a command, that command's help",
    "print the version",
    "LIST: code-group numbers among 1,2,4,5,8,15,17,18, comma-separated; empty for none (default: "
    "all eight)",
    "Exit status:",
    "done",
    "the job failed after the phone was touched (the message says what state it is in)",
    "usage error",
    "no phone in flash mode, or it cannot be opened",
    "the flash file or a work file was refused; nothing was sent to the phone",
    "interrupted before the phone was taken",
    "Try '%1 --help'.",
    "give one flash file",
    "give one output file",
    "takes no arguments",
    "no command given",
    "unknown command:",
    "unknown option:",
    "this option needs a value:",
    "--block-size must be 8192, 4096 or 1280",
    "--wait needs a number of seconds, 0 or -1",
    "--groups takes code-group numbers among 1,2,4,5,8,15,17,18",
    "this option does not apply to this command:",
    "--device takes BUS:DEV as '%1 devices' shows them",
    "cannot read the language file:",
    "%1: superfile, %2 records (header says %3)",
    "%1: SHX file, %2 images",
    "address",
    "length",
    "code group",
    "check",
    "descriptor",
    "matches",
    "DIFFERS",
    "none",
    "%1 descriptor check values differ from their records",
    "RAM loader",
    "The flash file cannot be read:",
    "%1 images in %2:",
    "The image list cannot be read back.",
    "The image set cannot be written in",
    "%1: superfile with the RAM loader and %2 code groups",
    "missing:",
    "waiting up to %1 s for a phone in flash mode (22b8:1801)",
    "waiting for a phone in flash mode (22b8:1801)",
    "%1 s, Ctrl-C to stop",
    "Ctrl-C to stop",
    "No phone in flash mode (22b8:1801) is attached.",
    "A phone in flash mode was seen, but it cannot be opened.",
    "Phones in flash mode: %1",
    "can be opened",
    "cannot be opened",
    "No access right to the USB device? Give the logged-in user and group plugdev the phone in "
    "flash mode with this rule in /etc/udev/rules.d/70-vantrel.rules, reload the rules and plug "
    "the phone in again:",
    "Several phones in flash mode are attached; choose one with --device BUS:DEV:",
    "No phone in flash mode at",
    "Default.ldr was not found; looked in:",
    "erase",
    "writing",
    "reading",
    "left",
    "Update done: %1 images, %2 written in %3 (%4).",
    "Backup done: %1 read in %2 (%3) into %4, code groups %5.",
    "The update stopped part-way: the phone's memory may be incomplete. Keep the phone in flash "
    "mode and run the update again.",
    "The backup stopped; nothing was written to the phone's memory. Start the phone in flash mode "
    "again and retry.",
    "Work files kept in",
    "The flash file does not exist.",
    "The write block size is invalid; use --block-size 8192, 4096 or 1280.",
    "Give the superfile to save the backup to.",
    "The USB library libusb-0.1 is not installed (Debian: package libusb-0.1-4; Windows: "
    "libusb-win32's libusb0.dll).",
    "A phone in flash mode is attached but cannot be opened; '%1 devices' shows the "
    "access-right hint.",
    "The log file cannot be written:",
    "check a flash file without a phone",
    "turn an .sbf into an .shx or an .shx into an .sbf",
    "update: write a file that failed its check (experts only); backup, build, convert: "
    "replace an existing output file",
    "do not read back what was written",
    "give the input and the output file",
    "converts an .sbf into an .shx or an .shx into an .sbf",
    "checking",
};
constexpr int DefaultCount = sizeof DefaultTexts / sizeof DefaultTexts[0];
static_assert(DefaultCount == SlotCliEnd - SlotCliUsage);

} // namespace

const char* cli_defaultText(int slot) {
    if (slot < SlotCliUsage || slot >= SlotCliEnd)
        return nullptr;
    return DefaultTexts[slot - SlotCliUsage];
}

const char* cli_text(int slot) {
    if (slot < 0 || slot >= TextSlotCount)
        return "";
    const char* loaded = appState.texts.slots[slot];
    if (loaded[0] != '\0')
        return loaded;
    // The command line's own slots, then every other slot, in built-in English.
    const char* fallback = cli_defaultText(slot);
    return fallback ? fallback : lang_englishText(slot);
}

std::string cli_format(int slot, const std::string& a1, const std::string& a2,
                       const std::string& a3, const std::string& a4, const std::string& a5) {
    const std::string* args[] = {&a1, &a2, &a3, &a4, &a5};
    std::string out;
    for (const char* p = cli_text(slot); *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '5') {
            out += *args[p[1] - '1'];
            ++p;
            continue;
        }
        out += *p;
    }
    return out;
}
