#include "cli/cli.h"

// One row per command; --help lists them in this order.
const CliCommand CliCommands[] = {
    {"update", cmd_update, "update FILE [--force] [--no-verify]",
     "write an .sbf or .shx flash file into the attached phone", false},
    {"backup", cmd_backup, "backup OUT.sbf [--groups LIST]",
     "read code groups out of the phone into a superfile", true},
    {"split", cmd_split, "split FILE", "split a flash file into the image set in the work folder",
     false},
    {"build", cmd_build, "build OUT.sbf [--groups LIST]",
     "build a superfile from read-out images and Default.ldr", true},
    {"info", cmd_info, "info FILE",
     "list a flash file's images: address, length, code group, check value", false},
    {"verify", cmd_verify, "verify FILE", "check a flash file without a phone", false},
    {"convert", cmd_convert, "convert IN OUT", "turn an .sbf into an .shx or an .shx into an .sbf",
     false},
    {"monitor", cmd_monitor, "monitor", "show the connection and version texts as they change",
     false},
};
const int CliCommandCount = sizeof CliCommands / sizeof CliCommands[0];
