// Flash USB transport: finding, opening and talking to a phone in flash mode.
//
// Every usb_* call of the program happens with appState.linkMutex held: the monitor takes
// it for each pass, a worker holds it from link_takePhone() to link_releasePhone(). The
// frame buffers below are shared, so the same rule protects them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/usb_api.h"

constexpr uint16_t FlashVendorId = 0x22B8;
constexpr uint16_t FlashProductId = 0x1801;
constexpr int FlashConfiguration = 1;
constexpr int FlashInterface = 0;
constexpr int FlashEndpointOut = 0x01;
constexpr int FlashEndpointIn = 0x82;
constexpr int FlashFrameSize = 10240;

constexpr uint8_t FrameStx = 0x02;
constexpr uint8_t FrameEtx = 0x03;
constexpr uint8_t FrameRs = 0x1E;

// When set, sees every frame written to the phone (out) and read from it, whole; for a
// front end's wire log. Set before the monitor starts.
extern void (*flash_wireObserver)(bool out, const uint8_t* frame, size_t length);

// Once per process, before the first bus scan; later calls do nothing.
void flash_init();
// First device with these ids in libusb's bus and device order, or nullptr. Refreshes
// libusb's lists on every call; opens nothing. Only the chosen phone, once one is chosen.
struct usb_device* flash_findDevice(uint16_t vendorId, uint16_t productId);
// Keeps flash_findDevice to the phone at this bus number (the bus's dirname read as a
// number, see flash_busNumber) and device number; a negative bus lifts the choice. Set before the
// monitor starts.
void flash_chooseDevice(int bus, int device);
// The number of a bus as people see it: the digits that end its dirname.
int flash_busNumber(const struct usb_bus* bus);
// Waits up to ten seconds for the phone, then opens, configures and claims it for up to
// one second and stores the handle in appState.deviceHandle. False leaves no handle open.
// Call with appState.linkMutex held.
bool flash_connect();
// Bytes written (>= 0) or -1 (SlotSendFailed has been shown). argumentLength 0 sends no RS.
int flash_sendCommand(const char* name, const uint8_t* argument, size_t argumentLength,
                      int timeoutMs);
// As flash_sendCommand, but shows nothing: the caller reports a failure itself (the
// monitor does so after it has let go of the link).
int flash_writeFrame(const char* name, const uint8_t* argument, size_t argumentLength,
                     int timeoutMs);
// Answer data bytes placed in destination (the closing ETX included, then a NUL), or -1
// without a message when nothing arrived in time; the destination is then untouched.
int flash_readAnswer(uint8_t* destination, size_t capacity, int timeoutMs);
// The data of a received frame of n bytes: everything after the first RS (from index 1
// on), cut to capacity - 1 bytes and NUL-terminated. 0 and an empty text when the frame
// has no RS before its first ETX.
int flash_parseAnswer(const uint8_t* frame, size_t n, uint8_t* destination, size_t capacity);
// Why the last exchange failed; set by every write and read of a frame.
enum LinkFailure {
    LinkOk,
    LinkNotSent,  // the write failed
    LinkNoAnswer, // nothing arrived in time (or the phone went away)
    LinkRefused,  // the answer was named ERR
};
LinkFailure flash_lastFailure();
// Name of the last answer read ("" when none), and its data cut to a short printable text.
const char* flash_lastAnswerName();
const char* flash_lastAnswerData();
// Asks for whatever the phone still has queued to be read and dropped before the next
// command goes out. Done by itself after an answer that did not come in time; a job asks
// for it when it takes the phone.
void flash_dropBeforeNextCommand();
// Whether the read-out's RAM loader is taken to be running on the phone now connected:
// set once a read-out has started it, cleared whenever the connection ends.
bool flash_loaderRunning();
void flash_setLoaderRunning(bool running);
// Whether an erase step was sent to the phone now connected (its memory may be erased
// whatever happens next); cleared whenever the connection ends.
bool flash_phoneErased();
void flash_setPhoneErased(bool erased);
// Releases interface 0 (when release is set) and closes the handle if one is open, clears
// the handle and phoneConnected, and forgets the running RAM loader.
// Call with appState.linkMutex held.
void flash_closeHandle(bool release);
