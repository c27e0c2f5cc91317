// vantrel devices: one look at the buses, every phone in flash mode with where it sits,
// whether it can be opened, and its versions.
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/cli.h"
#include "cli/cli_texts.h"
#include "cli/output.h"
#include "cli/phone_wait.h"
#include "cli/udev_rule.h"
#include "link/device_list.h"
#include "platform/platform.h"
#include "superfile/layout.h"
#include "app/app_state.h"
#include "app/ui_ops.h"

namespace {

// A JSON string; bytes above ASCII are taken as Latin-1, so any answer gives valid JSON.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

void printJson(const std::vector<FlashDeviceInfo>& devices, bool loaderFound) {
    std::string text = "{\"devices\": [";
    for (size_t i = 0; i < devices.size(); ++i) {
        const FlashDeviceInfo& d = devices[i];
        text += std::string(i ? ", " : "") + "{\"id\": " + jsonString(phone_name(d)) +
                ", \"bus\": " + std::to_string(d.bus) +
                ", \"device\": " + std::to_string(d.device) +
                ", \"openable\": " + (d.openable ? "true" : "false");
        if (d.versionKnown)
            text +=
                ", \"firmware\": " + jsonString(d.firmware) + ", \"flex\": " + jsonString(d.flex);
        text += "}";
    }
    text += "], \"installDir\": " + jsonString(appState.installPath) +
            ", \"loaderFound\": " + (loaderFound ? "true" : "false") + "}";
    output_line(stdout, text);
}

void printList(const std::vector<FlashDeviceInfo>& devices) {
    if (devices.empty()) {
        output_line(stdout, cli_text(SlotCliNoPhoneFound));
        return;
    }
    output_line(stdout, cli_format(SlotCliDevicesFound, std::to_string(devices.size())));
    bool closed = false;
    for (const FlashDeviceInfo& d : devices) {
        std::string line = "  " + phone_name(d) + "  ";
        if (d.versionKnown)
            line += "FW: " + d.firmware + " / Flex: " + d.flex + "  ";
        line += d.openable ? cli_text(SlotCliOpenable) : cli_text(SlotCliNotOpenable);
        closed = closed || !d.openable;
        output_line(stdout, line);
    }
    if (!closed)
        return;
    if (usb_accessByDriver()) {
        // There a phone that cannot be opened lacks the driver; udev means nothing.
        output_line(stdout, cli_text(SlotCliDriverHint));
        return;
    }
    for (const std::string& hint : udev_accessHint(udev_findRule(udev_ruleFolders())))
        output_line(stdout, hint);
}

} // namespace

int cmd_devices(const CliOptions& options) {
    if (!options.args.empty())
        return cli_usageError(options, SlotCliErrNoArguments);
    std::vector<FlashDeviceInfo> devices;
    int listed;
    {
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        listed = flash_listDevices(&devices, true);
    }
    if (listed != 0) {
        ui_showMessage(appState.texts.slots[SlotUsbMissing], cli_text(SlotErrorCaption),
                       MessageError);
        return ExitNoPhone;
    }
    bool loaderFound = cli_checkLoader();
    if (options.json)
        printJson(devices, loaderFound);
    else
        printList(devices);
    // As update says: a phone that cannot be opened is no phone to work with.
    for (const FlashDeviceInfo& d : devices)
        if (d.openable)
            return ExitDone;
    return ExitNoPhone;
}
