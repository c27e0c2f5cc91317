/*
 * Lets tests talk to the simulated phone through libusb-0.1 calls. They find and open the device
 * with vendor 0x22B8 and product 0x1801, build command frames, exchange them, and take answers
 * apart. A test gets a handle from openPhone and builds a frame with frame, using an argument from
 * addressArgument, text or dataBlock. It passes the frame to roundTrip and reads the answer with
 * answerName and answerData. startLoader chains four such exchanges under gtest assertions, so it
 * must be called from inside a test. tempPath names scratch files from the steady clock's tick
 * count.
 */
#include "tests/sim/sim_support.h"

#include <chrono>
#include <cstdio>

#include <gtest/gtest.h>

struct usb_device* findPhone() {
    usb_find_busses();
    usb_find_devices();
    for (struct usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* dev = bus->devices; dev != nullptr; dev = dev->next) {
            if (dev->descriptor.idVendor == 0x22B8 && dev->descriptor.idProduct == 0x1801) {
                return dev;
            }
        }
    }
    return nullptr;
}

usb_dev_handle* openPhone() {
    struct usb_device* dev = findPhone();
    if (dev == nullptr) {
        return nullptr;
    }
    usb_dev_handle* h = usb_open(dev);
    if (h == nullptr) {
        return nullptr;
    }
    // If configuring or claiming fails, the handle is closed before null is returned, so a caller
    // only ever holds a handle that is fully claimed.
    if (usb_set_configuration(h, 1) != 0 || usb_claim_interface(h, 0) != 0) {
        usb_close(h);
        return nullptr;
    }
    return h;
}

Bytes frame(const std::string& name, const Bytes& argument) {
    Bytes f;
    f.reserve(name.size() + argument.size() + 3);
    f.push_back(0x02);
    f.insert(f.end(), name.begin(), name.end());
    if (!argument.empty()) {
        f.push_back(0x1E);
        f.insert(f.end(), argument.begin(), argument.end());
    }
    f.push_back(0x03);
    return f;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The result is the eight hex digits plus two check digits from the low byte of their character
// sum. For 0x08000000 the sum is 0x188, giving "0800000088".
Bytes addressArgument(uint32_t address) {
    char digits[9];
    snprintf(digits, sizeof digits, "%08X", unsigned(address));
    unsigned sum = 0;
    for (int i = 0; i < 8; i++) {
        sum += uint8_t(digits[i]);
    }
    char all[11];
    snprintf(all, sizeof all, "%s%02X", digits, sum & 0xFF);
    return text(all);
}

Bytes dataBlock(const Bytes& data) {
    // The length goes first as a high byte and a low byte, so only its low 16 bits are kept. For
    // 64 bytes of 0x5A the block starts 0x00 0x40, and its check byte is the low byte of 0x40 +
    // 64*0x5A = 0x16C0, which is 0xC0.
    Bytes block{uint8_t(data.size() / 256), uint8_t(data.size() % 256)};
    block.insert(block.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : block) {
        sum += b;
    }
    block.push_back(uint8_t(sum));
    return block;
}

Bytes roundTrip(usb_dev_handle* h, const Bytes& command) {
    int written = usb_bulk_write(h, 0x01, reinterpret_cast<const char*>(command.data()),
                                 int(command.size()), 1000);
    if (written < 0) {
        return {};
    }
    Bytes answer(10240);
    int n =
        usb_bulk_read(h, 0x82, reinterpret_cast<char*>(answer.data()), int(answer.size()), 1000);
    if (n <= 0) {
        return {};
    }
    answer.resize(size_t(n));
    return answer;
}

// The name is read from the second byte up to the first 0x1E or 0x03, or up to the end; an empty
// answer gives an empty name.
std::string answerName(const Bytes& answer) {
    std::string name;
    for (size_t i = 1; i < answer.size() && answer[i] != 0x1E && answer[i] != 0x03; i++) {
        name += char(answer[i]);
    }
    return name;
}

// The data is everything after the first 0x1E, with the answer's last byte left off. If 0x03 comes
// before any 0x1E, or neither byte appears, there is no data.
Bytes answerData(const Bytes& answer) {
    for (size_t i = 1; i < answer.size(); i++) {
        if (answer[i] == 0x03) {
            return {};
        }
        if (answer[i] == 0x1E) {
            return Bytes(answer.begin() + long(i) + 1, answer.end() - 1);
        }
    }
    return {};
}

void startLoader(usb_dev_handle* h) {
    ASSERT_EQ(answerName(roundTrip(h, frame("ADDR", addressArgument(0x08000000)))), "ADDR");
    ASSERT_EQ(answerName(roundTrip(h, frame("BIN", dataBlock(Bytes(64, 0x5A))))), "BIN");
    ASSERT_EQ(answerName(roundTrip(h, frame("RQRC", text("08000000,08018FFF")))), "RQRC");
    ASSERT_EQ(answerName(roundTrip(h, frame("JUMP", addressArgument(0x08000010)))), "JUMP");
}

std::filesystem::path tempPath(const std::string& stem) {
    // The tick count makes the names of two calls differ whenever the clock has moved on between
    // them.
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(stamp));
}
