// A stand-in libusb0.dll whose answers tell the loader test that its calls arrived.
// Built without usb_bulk_read when FAKE_INCOMPLETE is set.
#include "platform/usb_win32.h"

// Every function is exported with C linkage, so a loader can find it by its plain name.
#define EXPORT extern "C" __declspec(dllexport)

static usb_bus fakeBus{};

EXPORT void usb_init(void) {
    // Init leaves a mark on the bus, location 7, that the test can see through usb_get_busses.
    fakeBus.location = 7;
}
EXPORT int usb_find_busses(void) {
    // Distinct counts, 41 here and 42 below, show which call's answer reached the caller.
    return 41;
}
EXPORT int usb_find_devices(void) {
    return 42;
}
EXPORT usb_bus* usb_get_busses(void) {
    return &fakeBus;
}
EXPORT usb_dev_handle* usb_open(usb_device*) {
    // Open hands back the bus's own address as a non-null handle.
    return reinterpret_cast<usb_dev_handle*>(&fakeBus);
}
EXPORT int usb_close(usb_dev_handle*) {
    return 0;
}
EXPORT int usb_set_configuration(usb_dev_handle*, int configuration) {
    // Only configuration 1 and interface 0 succeed; any other number gets -22.
    return configuration == 1 ? 0 : -22;
}
EXPORT int usb_claim_interface(usb_dev_handle*, int number) {
    return number == 0 ? 0 : -22;
}
EXPORT int usb_release_interface(usb_dev_handle*, int) {
    return 0;
}
EXPORT int usb_clear_halt(usb_dev_handle*, unsigned int ep) {
    // Echoing the endpoint shows that the argument arrived.
    return static_cast<int>(ep);
}
EXPORT int usb_bulk_write(usb_dev_handle*, int, const char*, int size, int) {
    return size;
}
#ifndef FAKE_INCOMPLETE
EXPORT int usb_bulk_read(usb_dev_handle*, int, char* bytes, int size, int) {
    if (size > 0)
        bytes[0] = 0x02;
    return size > 0 ? 1 : 0;
}
#endif
