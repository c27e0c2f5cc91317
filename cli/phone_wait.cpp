/*
 * Chooses the phone a job works on and waits, visibly, for the device monitor to open one, which
 * it sees as appState.phoneConnected. phone_select runs before the monitor starts and either fixes
 * the --device choice or refuses when several phones are attached. phone_wait then polls every 100
 * ms and draws its countdown through the progress display. Its clock starts only at the monitor's
 * first look: the first status write, or 15 s, whichever comes first. On giving up it shows,
 * through ui_showMessage, the most specific reason it can find.
 */
#include "cli/phone_wait.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "cli/cli_texts.h"
#include "cli/output.h"
#include "cli/progress.h"
#include "cli/terminal_ui.h"
#include "link/monitor.h"
#include "link/transport.h"
#include "app/app_state.h"
#include "app/ui_ops.h"
#include "platform/console.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The monitor's first look ends with a status text, at the latest after its open window.
constexpr auto FirstLookLimit = 15s;

bool phoneOnBus() {
    // The bus lookup holds the link mutex so it does not run alongside other use of the link.
    std::lock_guard<std::timed_mutex> link(appState.linkMutex);
    return flash_findDevice(FlashVendorId, FlashProductId) != nullptr;
}

std::string waitText(int seconds) {
    return seconds < 0 ? cli_text(SlotCliWaitingNoLimit)
                       : cli_format(SlotCliWaiting, std::to_string(seconds));
}

} // namespace

std::string phone_name(const FlashDeviceInfo& device) {
    char text[32];
    std::snprintf(text, sizeof text, "%03d:%03d", device.bus, device.device);
    return text;
}

int phone_select(const CliOptions& options) {
    if (!options.device.empty()) {
        // Without a colon, npos + 1 wraps to 0, so both numbers come from the whole text: "5"
        // picks 5:5.
        size_t colon = options.device.find(':');
        flash_chooseDevice(std::atoi(options.device.substr(0, colon).c_str()),
                           std::atoi(options.device.substr(colon + 1).c_str()));
        return ExitDone;
    }
    std::vector<FlashDeviceInfo> devices;
    {
        std::lock_guard<std::timed_mutex> link(appState.linkMutex);
        flash_listDevices(&devices, false);
    }
    if (devices.size() < 2)
        return ExitDone;
    std::string text = cli_text(SlotCliSeveralPhones);
    for (const FlashDeviceInfo& device : devices)
        text += "\n  " + phone_name(device);
    output_line(stderr, cli_programName() + ": " + text);
    return ExitUsage;
}

int phone_wait(int seconds, int noPhoneSlot, const std::atomic<int>& interrupt) {
    // The time runs from the monitor's first look: opening the USB library and a phone
    // that is slow to be claimed are no part of the wait.
    Clock::time_point began = Clock::now();
    bool looked = false;
    bool told = false;
    int shownLeft = -1;
    while (!appState.phoneConnected) {
        if (interrupt != 0) {
            progress_clear();
            output_line(stderr, cli_programName() + ": " + cli_text(SlotInterrupted));
            return ExitInterrupted;
        }
        Clock::time_point now = Clock::now();
        // The first status write or 15 s marks the first look; began moves there, so the limit
        // counts from it.
        if (!looked && (terminal_statusWrites() > 0 || now - began > FirstLookLimit)) {
            looked = true;
            began = now;
        }
        double elapsed = std::chrono::duration<double>(now - began).count();
        // seconds 0 gives up at the first look itself, and -1 never does.
        if (looked && seconds >= 0 && elapsed >= seconds)
            break;
        if (looked && seconds != 0) {
            if (!progress_onTerminal() && !told) {
                progress_status(waitText(seconds));
            } else if (progress_onTerminal()) {
                int left = seconds < 0 ? 0 : seconds - int(elapsed);
                // On a terminal the line is redrawn only when the whole seconds left change: a 30
                // s wait at 12.4 s shows 18 until elapsed reaches 13 s.
                if (!told || left != shownLeft) {
                    std::string dots = cli_outputUtf8() ? " \xE2\x80\xA6 " : " ... ";
                    std::string tail = seconds < 0
                                           ? std::string(cli_text(SlotCliWaitStop))
                                           : cli_format(SlotCliWaitLeft, std::to_string(left));
                    // A narrow terminal loses the head, never the time left and the way out.
                    std::string head = waitText(seconds);
                    // With 40 columns and the dots and tail 20 wide, the head is cut to 19
                    // characters.
                    int room = console_columns() - 1 - progress_width(dots + tail);
                    if (progress_width(head) > room)
                        head = progress_cut(head, room > 0 ? room : 0);
                    progress_status(head + dots + tail);
                    shownLeft = left;
                }
            }
            // Off a terminal this keeps the wait text to a single line.
            told = true;
        }
        std::this_thread::sleep_for(100ms);
    }
    progress_clear();
    // The loop ends on a connection or on the time limit; only the latter goes on to explain.
    if (appState.phoneConnected)
        return ExitDone;
    // Say the last thing seen: a phone that cannot be opened is not "no phone", and a phone
    // other than the chosen one is named, so the user knows what to choose.
    int chosenBus = -1, chosenDevice = -1, bus = -1, device = -1;
    if (flash_chosenDevice(&chosenBus, &chosenDevice)) {
        FlashDeviceInfo chosen;
        chosen.bus = chosenBus;
        chosen.device = chosenDevice;
        // A where of 1 swaps the text for one naming the other device; any non-zero where adds the
        // hint that names it.
        int where = monitor_whereElse(&bus, &device);
        FlashDeviceInfo other;
        other.bus = bus;
        other.device = device;
        std::string text =
            std::string(cli_text(SlotCliDeviceAbsent)) + " " + phone_name(chosen) + ".";
        if (where == 1)
            text = std::string(cli_text(SlotDeviceLeft)) + " " + phone_name(other) + ".";
        if (where != 0)
            text += std::string(" ") + cli_text(SlotPinNow) + " " + phone_name(other);
        // A zero where with a phone still on the bus falls through to the not-openable message.
        if (where != 0 || !phoneOnBus()) {
            ui_showMessage(text.c_str(), cli_text(SlotErrorCaption), MessageError);
            return ExitNoPhone;
        }
    }
    if (phoneOnBus())
        ui_showMessage(cli_text(SlotCliSeenNotOpenable), cli_text(SlotErrorCaption), MessageError);
    else
        ui_showMessage(cli_text(noPhoneSlot), cli_text(SlotWarningCaption), MessageWarning);
    return ExitNoPhone;
}
