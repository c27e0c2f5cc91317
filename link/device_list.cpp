/*
 * Finds every attached phone whose vendor and product ids match the flash ids, recording its bus
 * and device number. When asked, it then opens each one, sets the configuration, claims the flash
 * interface and sends RQSW, reading firmware and flex from the answer. The frame functions only
 * talk to appState.deviceHandle, so ask lends each phone's handle to it for one exchange and
 * clears it again before releasing the interface. found and devices are filled side by side, so
 * the same index pairs a usb_device with its entry.
 */
#include "link/device_list.h"

#include <cstring>

#include "link/commands.h"
#include "link/transport.h"
#include "app/app_state.h"

namespace {

constexpr size_t VersionAnswerSize = 264;

// The RQSW data "firmware:flex" and the closing ETX, split like strtok at ':'.
void splitVersion(const char* data, FlashDeviceInfo* info) {
    std::string text = data;
    // The answer's trailing ETX (0x03) is dropped before splitting.
    if (!text.empty() && text.back() == 0x03)
        text.pop_back();
    std::string* parts[2] = {&info->firmware, &info->flex};
    size_t at = 0;
    // Example: "AB:CD" and "::AB::CD" both give firmware "AB" and flex "CD"; in "AB:CD:EF" the
    // "EF" is ignored.
    for (std::string* part : parts) {
        at = text.find_first_not_of(':', at);
        if (at == std::string::npos)
            break;
        size_t stop = text.find(':', at);
        *part = text.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        at = stop == std::string::npos ? text.size() : stop;
    }
}

void ask(struct usb_device* device, FlashDeviceInfo* info) {
    usb_dev_handle* handle = usb_open(device);
    if (!handle)
        return;
    if (usb_set_configuration(handle, FlashConfiguration) != 0 ||
        usb_claim_interface(handle, FlashInterface) != 0) {
        usb_close(handle);
        return;
    }
    // Set as soon as the interface is claimed, even when no version answer follows.
    info->openable = true;
    usb_clear_halt(handle, FlashEndpointOut);
    usb_clear_halt(handle, FlashEndpointIn);
    // The frame functions talk to appState.deviceHandle; lend it this phone for one exchange.
    appState.deviceHandle = handle;
    uint8_t answer[VersionAnswerSize];
    if (flash_writeFrame("RQSW", nullptr, 0, TimeoutVersion) >= 0 &&
        flash_readAnswer(answer, sizeof answer, TimeoutVersion) > 0) {
        // Without a ':' in the answer, firmware and flex stay as they were.
        info->versionKnown = std::strchr(reinterpret_cast<char*>(answer), ':') != nullptr;
        if (info->versionKnown)
            splitVersion(reinterpret_cast<char*>(answer), info);
    }
    appState.deviceHandle = nullptr;
    usb_release_interface(handle, FlashInterface);
    usb_close(handle);
}

} // namespace

int flash_listDevices(std::vector<FlashDeviceInfo>* devices, bool askEach) {
    devices->clear();
    // Without the USB API the list stays empty and -1 is returned; otherwise 0, even when no phone
    // matched.
    if (!usb_apiAvailable())
        return -1;
    flash_init();
    usb_find_busses();
    usb_find_devices();
    std::vector<struct usb_device*> found;
    for (struct usb_bus* bus = usb_get_busses(); bus; bus = bus->next)
        for (struct usb_device* device = bus->devices; device; device = device->next)
            if (device->descriptor.idVendor == FlashVendorId &&
                device->descriptor.idProduct == FlashProductId) {
                found.push_back(device);
                FlashDeviceInfo info;
                info.bus = flash_busNumber(bus);
                info.device = device->devnum;
                devices->push_back(info);
            }
    if (askEach)
        for (size_t i = 0; i < found.size(); ++i)
            ask(found[i], &(*devices)[i]);
    return 0;
}
