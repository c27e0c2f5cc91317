/*
 * Holds one row per command with its handler, usage line and summary slot. The help texts, the
 * manual page and the shell completions walk this table by index up to CliCommandCount.
 */
#include "cli/cli.h"
#include "cli/cli_texts.h"

// One row per command; --help and the manual page list them in this order.
const CliCommand CliCommands[] = {
    {"update", cmd_update, "update FILE [--force] [--no-verify]", SlotCliSumUpdate},
    {"backup", cmd_backup, "backup OUT.sbf [--groups LIST]", SlotCliSumBackup},
    {"split", cmd_split, "split FILE", SlotCliSumSplit},
    {"build", cmd_build, "build OUT.sbf [--groups LIST]", SlotCliSumBuild},
    {"info", cmd_info, "info FILE", SlotCliSumInfo},
    {"verify", cmd_verify, "verify FILE", SlotCliSumVerify},
    {"convert", cmd_convert, "convert IN OUT", SlotCliSumConvert},
    {"monitor", cmd_monitor, "monitor", SlotCliSumMonitor},
    {"devices", cmd_devices, "devices [--json]", SlotCliSumDevices},
    {"help", cmd_help, "help [COMMAND]", SlotCliSumHelp},
};
// The count is taken from the array's size, so a row added above is picked up without another
// change.
const int CliCommandCount = sizeof CliCommands / sizeof CliCommands[0];
