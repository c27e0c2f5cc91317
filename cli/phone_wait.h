// Finding the phone for a job: which one when several are attached, and a visible wait
// for the device monitor to open it.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "link/device_list.h"

// "001:002"
std::string phone_name(const FlashDeviceInfo& device);
// With --device, keeps the link to that phone. Without it and with several phones
// attached, lists them and refuses (ExitUsage). Call before the monitor starts.
int phone_select(const CliOptions& options);
// Waits for the running monitor to open a phone: seconds, 0 (its first look only) or
// -1 (no limit). ExitDone, ExitNoPhone after the message that says why, or
// ExitInterrupted when interrupt becomes non-zero. noPhoneSlot: the job's own words.
int phone_wait(int seconds, int noPhoneSlot, const std::atomic<int>& interrupt);
