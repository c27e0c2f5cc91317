// Declarations of the libusb-win32 0.1 API as libusb0.dll exports it. The structures
// must keep libusb-win32's layout: descriptors byte-packed, the rest naturally aligned.
#pragma once
#include <cstdint>

// Sizes the filename and dirname arrays, so it fixes the offsets of every field after them.
#define LIBUSB_PATH_MAX 512

#pragma pack(push, 1)
struct usb_device_descriptor {
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint16_t bcdUSB;
    uint8_t bDeviceClass;
    uint8_t bDeviceSubClass;
    uint8_t bDeviceProtocol;
    uint8_t bMaxPacketSize0;
    uint16_t idVendor;
    uint16_t idProduct;
    uint16_t bcdDevice;
    uint8_t iManufacturer;
    uint8_t iProduct;
    uint8_t iSerialNumber;
    uint8_t bNumConfigurations;
};
#pragma pack(pop)

// Left incomplete: only pointers to it are used here.
struct usb_config_descriptor;
struct usb_bus;

// Devices on a bus are linked both ways through next and prev. The DLL fills these structures, so
// field order and types must match its layout.
struct usb_device {
    struct usb_device *next, *prev;
    char filename[LIBUSB_PATH_MAX];
    struct usb_bus* bus;
    struct usb_device_descriptor descriptor;
    struct usb_config_descriptor* config;
    void* dev;
    unsigned char devnum;
    unsigned char num_children;
    struct usb_device** children;
};

struct usb_bus {
    struct usb_bus *next, *prev;
    char dirname[LIBUSB_PATH_MAX];
    struct usb_device* devices;
    unsigned long location;
    struct usb_device* root_dev;
};

// Opaque here: callers only pass it back to the usb_* calls unchanged.
struct usb_dev_handle;
typedef struct usb_dev_handle usb_dev_handle;

extern "C" {
// C linkage, so these names match the DLL's exports and the wrappers the loader defines.
void usb_init(void);
int usb_find_busses(void);
int usb_find_devices(void);
struct usb_bus* usb_get_busses(void);
usb_dev_handle* usb_open(struct usb_device* dev);
int usb_close(usb_dev_handle* dev);
int usb_set_configuration(usb_dev_handle* dev, int configuration);
int usb_claim_interface(usb_dev_handle* dev, int interface);
int usb_release_interface(usb_dev_handle* dev, int interface);
int usb_clear_halt(usb_dev_handle* dev, unsigned int ep);
int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size, int timeout);
int usb_bulk_read(usb_dev_handle* dev, int ep, char* bytes, int size, int timeout);
}
