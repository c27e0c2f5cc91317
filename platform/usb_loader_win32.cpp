// libusb-win32 is found at run time: without libusb0.dll the program still starts, tells
// the user the USB library is missing, and never finds a phone.
#include <windows.h>

#include <mutex>
#include <string>

#include "platform/platform.h"
#include "platform/usb_api.h"

namespace {

// Entry points into libusb0.dll. library stays null when the DLL is not found or lacks an entry,
// and then every pointer is null as well.
struct UsbEntries {
    HMODULE library = nullptr;
    void (*init)(void) = nullptr;
    int (*findBusses)(void) = nullptr;
    int (*findDevices)(void) = nullptr;
    struct usb_bus* (*getBusses)(void) = nullptr;
    usb_dev_handle* (*open)(struct usb_device*) = nullptr;
    int (*close)(usb_dev_handle*) = nullptr;
    int (*setConfiguration)(usb_dev_handle*, int) = nullptr;
    int (*claimInterface)(usb_dev_handle*, int) = nullptr;
    int (*releaseInterface)(usb_dev_handle*, int) = nullptr;
    int (*clearHalt)(usb_dev_handle*, unsigned int) = nullptr;
    int (*bulkWrite)(usb_dev_handle*, int, const char*, int, int) = nullptr;
    int (*bulkRead)(usb_dev_handle*, int, char*, int, int) = nullptr;
};

// Written only by load, under loadOnce. Every reader goes through usb(), so nothing reads it
// before loading has finished.
UsbEntries entries;
std::once_flag loadOnce;

// Goes through void* to turn GetProcAddress's generic function pointer into the exact signature.
// Returns true when the name is exported.
template <typename Pointer> bool resolve(HMODULE library, const char* name, Pointer* entry) {
    *entry = reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *entry != nullptr;
}

// Only the program's own folder and the system folder are searched, never the current
// directory: that is the work folder, and a DLL dropped there must not be run.
HMODULE loadLibrary() {
    // ERROR_INVALID_PARAMETER here means the system does not know the search flags, and only that
    // error falls back to loading by full path. Any other failure, such as the DLL not being
    // present, returns null at once.
    HMODULE library = LoadLibraryExA(
        "libusb0.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library != nullptr || GetLastError() != ERROR_INVALID_PARAMETER)
        return library;
    // Systems without the search flags: name each folder in full.
    library = LoadLibraryA(path_join(path_programDir(), "libusb0.dll").c_str());
    if (library != nullptr)
        return library;
    // A return of 0 means the call failed. A value of MAX_PATH or more means the buffer was too
    // small, so no full path can be built and loading gives up.
    char system[MAX_PATH];
    UINT n = GetSystemDirectoryA(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    return LoadLibraryA(path_join(system, "libusb0.dll").c_str());
}

void load() {
    HMODULE library = loadLibrary();
    if (library == nullptr)
        return;
    // Resolves into a local copy, so a half-resolved set never reaches entries.
    UsbEntries found;
    found.library = library;
    bool complete = resolve(library, "usb_init", &found.init) &&
                    resolve(library, "usb_find_busses", &found.findBusses) &&
                    resolve(library, "usb_find_devices", &found.findDevices) &&
                    resolve(library, "usb_get_busses", &found.getBusses) &&
                    resolve(library, "usb_open", &found.open) &&
                    resolve(library, "usb_close", &found.close) &&
                    resolve(library, "usb_set_configuration", &found.setConfiguration) &&
                    resolve(library, "usb_claim_interface", &found.claimInterface) &&
                    resolve(library, "usb_release_interface", &found.releaseInterface) &&
                    resolve(library, "usb_clear_halt", &found.clearHalt) &&
                    resolve(library, "usb_bulk_write", &found.bulkWrite) &&
                    resolve(library, "usb_bulk_read", &found.bulkRead);
    // A library that lacks one entry is not the one we speak to: use none of it.
    if (!complete) {
        // entries keeps its null pointers, so usb_apiAvailable reports false and each wrapper
        // takes its fallback.
        FreeLibrary(library);
        return;
    }
    entries = found;
}

// Each wrapper goes through here. The first caller on any thread does the loading, and concurrent
// callers wait until it is done.
const UsbEntries& usb() {
    std::call_once(loadOnce, load);
    return entries;
}

} // namespace

bool usb_apiAvailable() {
    return usb().library != nullptr;
}

extern "C" {

void usb_init(void) {
    if (usb().init)
        usb().init();
}

// Without the library, both searches report 0 changes and usb_get_busses returns null. A caller
// therefore walks no bus and finds no phone.
int usb_find_busses(void) {
    return usb().findBusses ? usb().findBusses() : 0;
}

int usb_find_devices(void) {
    return usb().findDevices ? usb().findDevices() : 0;
}

struct usb_bus* usb_get_busses(void) {
    return usb().getBusses ? usb().getBusses() : nullptr;
}

usb_dev_handle* usb_open(struct usb_device* dev) {
    return usb().open ? usb().open(dev) : nullptr;
}

// Without the library these return -1. They need a handle, and usb_open returns null in that case,
// so none is handed out.
int usb_close(usb_dev_handle* dev) {
    return usb().close ? usb().close(dev) : -1;
}

int usb_set_configuration(usb_dev_handle* dev, int configuration) {
    return usb().setConfiguration ? usb().setConfiguration(dev, configuration) : -1;
}

int usb_claim_interface(usb_dev_handle* dev, int interface) {
    return usb().claimInterface ? usb().claimInterface(dev, interface) : -1;
}

int usb_release_interface(usb_dev_handle* dev, int interface) {
    return usb().releaseInterface ? usb().releaseInterface(dev, interface) : -1;
}

int usb_clear_halt(usb_dev_handle* dev, unsigned int ep) {
    return usb().clearHalt ? usb().clearHalt(dev, ep) : -1;
}

int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size, int timeout) {
    return usb().bulkWrite ? usb().bulkWrite(dev, ep, bytes, size, timeout) : -1;
}

int usb_bulk_read(usb_dev_handle* dev, int ep, char* bytes, int size, int timeout) {
    return usb().bulkRead ? usb().bulkRead(dev, ep, bytes, size, timeout) : -1;
}
}
