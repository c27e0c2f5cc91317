#include "cli/cli.h"
#include "cli/cli_texts.h"

// One row per command; --help and the manual page list them in this order.
const CliCommand CliCommands[] = {
    {"update", cmd_update, "update FILE [--force] [--no-verify]", SlotCliSumUpdate, false},
    {"backup", cmd_backup, "backup OUT.sbf [--groups LIST]", SlotCliSumBackup, true},
    {"split", cmd_split, "split FILE", SlotCliSumSplit, false},
    {"build", cmd_build, "build OUT.sbf [--groups LIST]", SlotCliSumBuild, true},
    {"info", cmd_info, "info FILE", SlotCliSumInfo, false},
    {"verify", cmd_verify, "verify FILE", SlotCliSumVerify, false},
    {"convert", cmd_convert, "convert IN OUT", SlotCliSumConvert, false},
    {"monitor", cmd_monitor, "monitor", SlotCliSumMonitor, false},
    {"devices", cmd_devices, "devices [--json]", SlotCliSumDevices, false},
    {"help", cmd_help, "help [COMMAND]", SlotCliSumHelp, false},
};
const int CliCommandCount = sizeof CliCommands / sizeof CliCommands[0];
