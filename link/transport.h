// Flash USB transport: finding, opening and talking to a phone in flash mode.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/usb_api.h"

constexpr uint16_t FlashVendorId = 0x22B8;
constexpr uint16_t FlashProductId = 0x1801;
constexpr int FlashConfiguration = 1;
constexpr int FlashInterface = 0;
constexpr int FlashEndpointOut = 0x01;
constexpr int FlashEndpointIn = 0x82;
constexpr int FlashFrameSize = 10240;

// Once per process, before the first bus scan.
void flash_init();
// First device with these ids in libusb's bus and device order, or nullptr. Refreshes
// libusb's lists on every call; opens nothing.
struct usb_device* flash_findDevice(uint16_t vendorId, uint16_t productId);
// Opens, configures and claims the phone and stores the handle in appState.deviceHandle.
// Call with appState.linkMutex held.
bool flash_connect();
// Bytes written (>= 0) or -1 (a message has been shown). argumentLength 0 sends no RS.
int flash_sendCommand(const char* name, const uint8_t* argument, size_t argumentLength,
                      int timeoutMs);
// Answer data bytes placed in destination (the closing ETX included), or -1 without a message.
int flash_readAnswer(uint8_t* destination, size_t capacity, int timeoutMs);
// Releases interface 0 and closes the handle if one is open; clears the handle.
// Call with appState.linkMutex held.
void flash_closeHandle(bool release);
