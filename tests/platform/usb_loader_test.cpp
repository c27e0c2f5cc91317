// The libusb0.dll loader, one program per situation: the library is loaded once per process.
//   LOADER_EXPECT_MISSING     no libusb0.dll beside the program (one in the current folder)
//   LOADER_EXPECT_INCOMPLETE  a libusb0.dll beside the program that lacks usb_bulk_read
//   LOADER_EXPECT_FAKE        a complete stand-in beside the program
//   LOADER_EXPECT_SIM         the simulated phone's libusb0.dll beside the program
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/usb_api.h"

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

#ifdef LOADER_EXPECT_SIM
// The library's records cross the boundary: the walk must see the phone's descriptor where
// our declarations put it, and a command must come back answered.
TEST(UsbLoader, FindsAndTalksToTheSimulatedPhone) {
    ASSERT_TRUE(usb_apiAvailable());
    usb_init();
    usb_find_busses();
    usb_find_devices();
    usb_device* phone = nullptr;
    for (usb_bus* bus = usb_get_busses(); bus != nullptr && phone == nullptr; bus = bus->next)
        for (usb_device* dev = bus->devices; dev != nullptr; dev = dev->next)
            if (dev->descriptor.idVendor == 0x22B8 && dev->descriptor.idProduct == 0x1801) {
                phone = dev;
                break;
            }
    ASSERT_NE(phone, nullptr);
    usb_dev_handle* handle = usb_open(phone);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(usb_set_configuration(handle, 1), 0);
    EXPECT_EQ(usb_claim_interface(handle, 0), 0);
    const char command[] = {0x02, 'R', 'Q', 'V', 'N', 0x03};
    EXPECT_EQ(usb_bulk_write(handle, 0x01, command, sizeof command, 1000),
              static_cast<int>(sizeof command));
    char answer[256] = {};
    int n = usb_bulk_read(handle, 0x82, answer, sizeof answer, 1000);
    ASSERT_GE(n, 6);
    EXPECT_EQ(answer[0], 0x02);
    EXPECT_EQ(std::string(answer + 1, 4), "RQVN");
    EXPECT_EQ(answer[n - 1], 0x03);
    EXPECT_EQ(usb_release_interface(handle, 0), 0);
    EXPECT_EQ(usb_close(handle), 0);
}
#endif

} // namespace
