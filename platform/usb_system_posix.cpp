#include "platform/usb_api.h"

// The system's libusb-0.1 is linked at build time.
bool usb_apiAvailable() {
    return true;
}
