#include "cli/cli.h"
#include "cli/cli_texts.h"

// One row per command; --help and the manual page list them in this order.
const CliCommand CliCommands[] = {
    {"update", cmd_update, "update FILE [--force] [--no-verify]",
     "write an .sbf or .shx flash file into the attached phone", false, SlotCliSumUpdate},
    {"backup", cmd_backup, "backup OUT.sbf [--groups LIST]",
     "read code groups out of the phone into a superfile", true, SlotCliSumBackup},
    {"split", cmd_split, "split FILE", "split a flash file into the image set in the work folder",
     false, SlotCliSumSplit},
    {"build", cmd_build, "build OUT.sbf [--groups LIST]",
     "build a superfile from read-out images and Default.ldr", true, SlotCliSumBuild},
    {"info", cmd_info, "info FILE",
     "list a flash file's images: address, length, code group, check value", false, SlotCliSumInfo},
    {"verify", cmd_verify, "verify FILE", "check a flash file without a phone", false,
     SlotCliSumVerify},
    {"convert", cmd_convert, "convert IN OUT", "turn an .sbf into an .shx or an .shx into an .sbf",
     false, SlotCliSumConvert},
    {"monitor", cmd_monitor, "monitor", "show the connection and version texts as they change",
     false, SlotCliSumMonitor},
    {"devices", cmd_devices, "devices [--json]", "list the phones in flash mode attached now",
     false, SlotCliSumDevices},
    {"help", cmd_help, "help [COMMAND]", "show the help of a command", false, SlotCliSumHelp},
};
const int CliCommandCount = sizeof CliCommands / sizeof CliCommands[0];
