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
// The phone chosen with flash_chooseDevice; false when none is.
bool flash_chosenDevice(int* bus, int* device);
// With a phone chosen: true when it is not on the buses but another phone in flash mode
// is (a replugged phone comes back under a new device number); *bus and *device say
// where. Set *bus to -1 before the call. Call with appState.linkMutex held.
bool flash_findOtherPhone(int* bus, int* device);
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
    LinkStopped,  // not sent: the job was asked to stop (flash_requestStop)
    LinkLocal,    // a file of this computer failed (its message shown); not the phone
};
// After a failure of a file that an exchange's data go to or come from.
void flash_noteLocalFailure();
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
// Stopping a job between two exchanges. A job that writes the phone (an update from the
// erase step to RESTART) marks that stretch with flash_beginWrite and flash_endWrite; any
// other time flash_requestStop makes every later flash_sendCommand fail without a word
// (flash_lastFailure LinkStopped). Any thread may call these.
// True when the stop is asked (or already was); false while the phone is being written.
bool flash_requestStop();
// True when the write may begin; false when a stop was asked first.
bool flash_beginWrite();
void flash_endWrite();
bool flash_stopRequested();
// Forgets a stop request and a write; when a job takes or lets go of the phone.
void flash_clearStop();
