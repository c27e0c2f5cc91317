// The libusb-0.1 API on WebUSB. The transfers themselves live in the page's script
// (Module.vantrelUsb, see web/usb_backend.js): it races each one against its time-out and
// keeps a transferIn that timed out for the next read, so no answer is lost or mixed up.
// One bus; its devices are the phones the user has granted to the page.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/usb_api.h"

// Wraps the integer id returned by the script's open. usb_open allocates it on the heap and
// usb_close deletes it.
struct usb_dev_handle {
    int id; // the script's handle
};

namespace {

// At most four granted devices are listed; usb_find_devices drops any beyond that.
constexpr int MaxDevices = 4;
// Returned for a null handle, a null buffer or a bad size, before the script is ever called.
constexpr int ErrInvalid = -22;
// The single bus. Its device list points into webDevices, so both are static and last for the
// whole run.
usb_bus webBus;
struct usb_device webDevices[MaxDevices];
// Lets usb_find_busses report a new bus only on its first call. usb_get_busses returns null until
// then.
bool bussesFound = false;

} // namespace

// Returns zero devices when the script's object is not installed, instead of throwing.
EM_JS(int, webusbDeviceCount, (),
      { return Module.vantrelUsb ? Module.vantrelUsb.deviceCount() : 0; });
// Returns the vendor id in the high 16 bits and the product id in the low 16, which
// usb_find_devices unpacks.
EM_JS(int, webusbDeviceIds, (int index), { return Module.vantrelUsb.deviceIds(index); });
// EM_ASYNC_JS suspends the C caller until the script's promise settles, while the page keeps
// running. usb_open treats an id of 0 or less as a failure.
EM_ASYNC_JS(int, webusbOpen, (int index), { return await Module.vantrelUsb.open(index); });
EM_ASYNC_JS(int, webusbClose, (int handle), { return await Module.vantrelUsb.close(handle); });
EM_ASYNC_JS(int, webusbConfigure, (int handle, int value),
            { return await Module.vantrelUsb.selectConfiguration(handle, value); });
EM_ASYNC_JS(int, webusbClaim, (int handle, int number),
            { return await Module.vantrelUsb.claimInterface(handle, number); });
EM_ASYNC_JS(int, webusbRelease, (int handle, int number),
            { return await Module.vantrelUsb.releaseInterface(handle, number); });
EM_ASYNC_JS(int, webusbClearHalt, (int handle, int endpoint),
            { return await Module.vantrelUsb.clearHalt(handle, endpoint); });
// slice copies the bytes out of the heap, so the script holds its own array during the awaited
// transfer.
EM_ASYNC_JS(int, webusbWrite, (int handle, int endpoint, const char* bytes, int size, int timeout),
            {
                var data = HEAPU8.slice(bytes, bytes + size);
                return await Module.vantrelUsb.transferOut(handle, endpoint, data, timeout);
            });
// A number from transferIn is passed back unchanged as the result. An array is copied into the
// caller's buffer and its length returned. An array longer than size is not copied and gives -75
// instead.
EM_ASYNC_JS(int, webusbRead, (int handle, int endpoint, char* bytes, int size, int timeout), {
    var got = await Module.vantrelUsb.transferIn(handle, endpoint, size, timeout);
    if (typeof got == "number")
        return got;
    if (got.length > size)
        return -75;
    HEAPU8.set(got, bytes);
    return got.length;
});

// The list head under the name libusb-0.1 exports. It is set by usb_find_busses.
struct usb_bus* usb_busses = nullptr;

extern "C" {

void usb_init(void) {
    // Only names the bus. It does not touch the device list or bussesFound.
    std::snprintf(webBus.dirname, sizeof webBus.dirname, "001");
    webBus.location = 1;
}

// Returns 1 on the first call and 0 after that, as a count of newly found busses.
int usb_find_busses(void) {
    int found = bussesFound ? 0 : 1;
    bussesFound = true;
    usb_busses = &webBus;
    return found;
}

// Rebuilds the list on each call. Walking from the last index to the first and pushing each device
// on the front keeps index order: with two devices, index 1 goes in first, then index 0, giving 0
// then 1. The memset clears links left from the previous scan, so the head's prev stays null.
int usb_find_devices(void) {
    int count = webusbDeviceCount();
    if (count > MaxDevices)
        count = MaxDevices;
    webBus.devices = nullptr;
    for (int i = count - 1; i >= 0; --i) {
        struct usb_device& d = webDevices[i];
        int ids = webusbDeviceIds(i);
        std::memset(&d, 0, sizeof d);
        std::snprintf(d.filename, sizeof d.filename, "%03d", i + 1);
        d.bus = &webBus;
        d.devnum = static_cast<uint8_t>(i + 1);
        // Fills only what a caller matches on: length 18 and type 1 of a device descriptor, the
        // two ids, and one configuration. All other fields stay zero.
        d.descriptor.bLength = 18;
        d.descriptor.bDescriptorType = 1;
        d.descriptor.idVendor = static_cast<uint16_t>(static_cast<unsigned>(ids) >> 16);
        d.descriptor.idProduct = static_cast<uint16_t>(ids & 0xFFFF);
        d.descriptor.bNumConfigurations = 1;
        d.next = webBus.devices;
        if (webBus.devices)
            webBus.devices->prev = &d;
        webBus.devices = &d;
    }
    return count;
}

struct usb_bus* usb_get_busses(void) {
    return bussesFound ? &webBus : nullptr;
}

// Accepts only pointers into webDevices. The array index sent to the script is the same one
// webusbDeviceIds was asked with.
usb_dev_handle* usb_open(struct usb_device* dev) {
    if (!dev || dev < webDevices || dev >= webDevices + MaxDevices)
        return nullptr;
    int id = webusbOpen(static_cast<int>(dev - webDevices));
    if (id <= 0)
        return nullptr;
    return new usb_dev_handle{id};
}

int usb_close(usb_dev_handle* dev) {
    if (!dev)
        return ErrInvalid;
    // The handle is deleted whatever the script returns, so the caller must not use it again, even
    // after a failure.
    int result = webusbClose(dev->id);
    delete dev;
    return result;
}

int usb_set_configuration(usb_dev_handle* dev, int configuration) {
    return dev ? webusbConfigure(dev->id, configuration) : ErrInvalid;
}

int usb_claim_interface(usb_dev_handle* dev, int interface) {
    return dev ? webusbClaim(dev->id, interface) : ErrInvalid;
}

int usb_release_interface(usb_dev_handle* dev, int interface) {
    return dev ? webusbRelease(dev->id, interface) : ErrInvalid;
}

int usb_clear_halt(usb_dev_handle* dev, unsigned int ep) {
    return dev ? webusbClearHalt(dev->id, static_cast<int>(ep)) : ErrInvalid;
}

// A zero-size write is passed on to the script. A zero-size read is rejected in usb_bulk_read.
int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size, int timeout) {
    if (!dev || !bytes || size < 0)
        return ErrInvalid;
    return webusbWrite(dev->id, ep, bytes, size, timeout);
}

int usb_bulk_read(usb_dev_handle* dev, int ep, char* bytes, int size, int timeout) {
    if (!dev || !bytes || size <= 0)
        return ErrInvalid;
    return webusbRead(dev->id, ep, bytes, size, timeout);
}

} // extern "C"

bool usb_apiAvailable() {
    return true;
}
