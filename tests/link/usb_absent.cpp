// The USB seam as it is on Windows without libusb0.dll: every call fails, nothing is found.
#include "platform/usb_api.h"

bool usb_apiAvailable() {
    return false;
}

extern "C" {
void usb_init(void) {}
int usb_find_busses(void) {
    return 0;
}
int usb_find_devices(void) {
    return 0;
}
struct usb_bus* usb_get_busses(void) {
    return nullptr;
}
usb_dev_handle* usb_open(struct usb_device*) {
    return nullptr;
}
int usb_close(usb_dev_handle*) {
    return -1;
}
int usb_set_configuration(usb_dev_handle*, int) {
    return -1;
}
int usb_claim_interface(usb_dev_handle*, int) {
    return -1;
}
int usb_release_interface(usb_dev_handle*, int) {
    return -1;
}
int usb_clear_halt(usb_dev_handle*, unsigned int) {
    return -1;
}
int usb_bulk_write(usb_dev_handle*, int, const char*, int, int) {
    return -1;
}
int usb_bulk_read(usb_dev_handle*, int, char*, int, int) {
    return -1;
}
}
