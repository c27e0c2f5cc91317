// Speaking to the simulated phone through the libusb-0.1 API, as the program does.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/usb_api.h"

using Bytes = std::vector<uint8_t>;

struct usb_device* findPhone();
// Opens, configures and claims the phone; nullptr when any step fails.
usb_dev_handle* openPhone();
Bytes frame(const std::string& name, const Bytes& argument = {});
Bytes text(const std::string& s);
// "%08X%02X" with the check byte.
Bytes addressArgument(uint32_t address);
// Length bytes, data and check byte.
Bytes dataBlock(const Bytes& data);
// Writes the frame and reads the answer; an empty result when the read failed.
Bytes roundTrip(usb_dev_handle* h, const Bytes& command);
// Name and data of an answer frame.
std::string answerName(const Bytes& answer);
Bytes answerData(const Bytes& answer);
// Uploads a small loader at 0x08000000 and jumps into it.
void startLoader(usb_dev_handle* h);
// A path in the temporary folder that no other run uses.
std::filesystem::path tempPath(const std::string& stem);
