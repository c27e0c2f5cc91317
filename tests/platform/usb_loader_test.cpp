// The libusb0.dll loader, one program per situation: the library is loaded once per process.
//   LOADER_EXPECT_MISSING     no libusb0.dll beside the program (one in the current folder)
//   LOADER_EXPECT_INCOMPLETE  a libusb0.dll beside the program that lacks usb_bulk_read
//   LOADER_EXPECT_FAKE        a complete stand-in beside the program
#include <gtest/gtest.h>

#include "link/usb_api.h"

namespace {

#if defined(LOADER_EXPECT_MISSING) || defined(LOADER_EXPECT_INCOMPLETE)
TEST(UsbLoader, EveryCallFailsCleanlyWithoutAUsableLibrary) {
    EXPECT_FALSE(usb_apiAvailable());
    usb_init();
    EXPECT_LE(usb_find_busses(), 0);
    EXPECT_LE(usb_find_devices(), 0);
    EXPECT_EQ(usb_get_busses(), nullptr);
    usb_device device{};
    EXPECT_EQ(usb_open(&device), nullptr);
    usb_dev_handle* none = nullptr;
    char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_LT(usb_set_configuration(none, 1), 0);
    EXPECT_LT(usb_claim_interface(none, 0), 0);
    EXPECT_LT(usb_clear_halt(none, 0x01), 0);
    EXPECT_LT(usb_bulk_write(none, 0x01, bytes, 8, 1000), 0);
    EXPECT_LT(usb_bulk_read(none, 0x82, bytes, 8, 1000), 0);
    EXPECT_EQ(bytes[0], 1); // nothing written into the buffer
    EXPECT_LT(usb_release_interface(none, 0), 0);
    EXPECT_LT(usb_close(none), 0);
    EXPECT_FALSE(usb_apiAvailable()); // asking again does not change the answer
}
#endif

#ifdef LOADER_EXPECT_FAKE
TEST(UsbLoader, CallsGoThroughToTheLibraryBesideTheProgram) {
    EXPECT_TRUE(usb_apiAvailable());
    usb_init();
    EXPECT_EQ(usb_find_busses(), 41);
    EXPECT_EQ(usb_find_devices(), 42);
    usb_bus* bus = usb_get_busses();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->location, 7u); // set by the library's usb_init
    usb_device device{};
    usb_dev_handle* handle = usb_open(&device);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(usb_set_configuration(handle, 1), 0);
    EXPECT_EQ(usb_set_configuration(handle, 2), -22);
    EXPECT_EQ(usb_claim_interface(handle, 0), 0);
    EXPECT_EQ(usb_clear_halt(handle, 0x82), 0x82);
    char bytes[4] = {};
    EXPECT_EQ(usb_bulk_write(handle, 0x01, bytes, 4, 1000), 4);
    EXPECT_EQ(usb_bulk_read(handle, 0x82, bytes, 4, 1000), 1);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(usb_release_interface(handle, 0), 0);
    EXPECT_EQ(usb_close(handle), 0);
}
#endif

} // namespace
