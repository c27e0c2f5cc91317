// The libusb-0.1 API: the only way to the phone. On Linux the system's <usb.h>;
// on Windows our own declarations of libusb-win32's libusb0.dll, loaded at run time.
#pragma once
#ifdef _WIN32
#include "platform/usb_win32.h"
#else
#include <usb.h>
#endif

// False when the USB library could not be loaded (Windows without libusb0.dll);
// then every usb_* call fails and no phone is ever found. Always true elsewhere.
bool usb_apiAvailable();
