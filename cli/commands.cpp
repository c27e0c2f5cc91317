#include "cli/cli.h"

// One row per command; --help lists them in this order.
const CliCommand CliCommands[] = {
    {"split", cmd_split, "split FILE", "split a flash file into the image set in the work folder",
     false},
    {"build", cmd_build, "build OUT.sbf [--groups LIST]",
     "build a superfile from read-out images and Default.ldr", true},
    {"info", cmd_info, "info FILE",
     "list a flash file's images: address, length, code group, check value", false},
};
const int CliCommandCount = sizeof CliCommands / sizeof CliCommands[0];
