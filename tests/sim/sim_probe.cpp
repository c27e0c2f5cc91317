// A small program linked against the system's libusb-0.1, for running with the simulated
// phone swapped in. Usage: sim_probe version | write ADDRESS BYTE | read ADDRESS
// Prints one line: the version text, "written", or 16 bytes read as hex.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <usb.h>

namespace {

// The one handle that roundTrip uses. main sets it only after the device is opened, configured and
// its interface claimed, so no helper may run before that.
usb_dev_handle* phone;

// Sends one frame and reads one answer. The frame is 0x02, the name, then 0x1E and the argument if
// there is one, then 0x03. It is written to endpoint 0x01, and up to 10240 bytes are read from
// 0x82, each step with a one-second timeout. A failed write, or a read of zero or fewer bytes,
// gives an empty string, so an empty answer and a failure look the same to callers.
std::string roundTrip(const std::string& name, const std::vector<unsigned char>& arg) {
    std::string f = "\x02" + name;
    if (!arg.empty()) {
        f += '\x1E';
        f.append(arg.begin(), arg.end());
    }
    f += '\x03';
    if (usb_bulk_write(phone, 0x01, f.data(), int(f.size()), 1000) < 0) {
        return "";
    }
    char in[10240];
    int n = usb_bulk_read(phone, 0x82, in, sizeof in, 1000);
    return n > 0 ? std::string(in, size_t(n)) : "";
}

std::vector<unsigned char> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Produces ten ASCII characters: eight upper-case hex digits of the address, then two hex digits
// of the low byte of those digits' character sum. For 0x08000000 the digits "08000000" sum to
// 7*0x30+0x38 = 0x188, so the result is "0800000088".
std::vector<unsigned char> address(unsigned a) {
    char d[11];
    // A size of 9 lets snprintf write just the eight digits and their terminator; the second
    // snprintf then overwrites that terminator at d+8 with the two check digits.
    snprintf(d, 9, "%08X", a);
    unsigned sum = 0;
    for (int i = 0; i < 8; i++) {
        sum += (unsigned char)d[i];
    }
    snprintf(d + 8, 3, "%02X", sum & 0xFF);
    return bytes(d);
}

// The block is the data length as two big-endian bytes, the data, and the low byte of the sum of
// everything before it. For 32 bytes of data it starts 0x00 0x20. The call counts as accepted only
// when the answer begins with 0x02 followed by "BIN".
bool bin(const std::vector<unsigned char>& data) {
    std::vector<unsigned char> block{(unsigned char)(data.size() >> 8), (unsigned char)data.size()};
    block.insert(block.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (unsigned char b : block) {
        sum += b;
    }
    block.push_back((unsigned char)sum);
    return roundTrip("BIN", block)
               .rfind("\x02"
                      "BIN",
                      0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    usb_init();
    usb_find_busses();
    usb_find_devices();
    struct usb_device* found = nullptr;
    for (struct usb_bus* b = usb_get_busses(); b && !found; b = b->next) {
        for (struct usb_device* d = b->devices; d && !found; d = d->next) {
            if (d->descriptor.idVendor == 0x22B8 && d->descriptor.idProduct == 0x1801) {
                found = d;
            }
        }
    }
    if (!found) {
        puts("absent");
        return 3;
    }
    phone = usb_open(found);
    if (!phone || usb_set_configuration(phone, 1) != 0 || usb_claim_interface(phone, 0) != 0) {
        puts("unclaimed");
        return 4;
    }
    std::string command = argv[1];
    if (command == "version") {
        std::string a = roundTrip("RQSW", {});
        // Drops the first six bytes and the last byte of the answer and prints the rest; an answer
        // of seven bytes or fewer prints "none".
        puts(a.size() > 7 ? a.substr(6, a.size() - 7).c_str() : "none");
        return 0;
    }
    // Before any write or read, uploads 32 bytes of 0xAA at 0x08000000 and jumps to 0x08000010.
    // The answers to these three steps are not checked.
    roundTrip("ADDR", address(0x08000000));
    bin(std::vector<unsigned char>(32, 0xAA));
    roundTrip("JUMP", address(0x08000010));
    unsigned at = unsigned(strtoul(argv[2], nullptr, 16));
    if (command == "write" && argc == 4) {
        roundTrip("ADDR", address(at));
        bool ok = bin(std::vector<unsigned char>(16, (unsigned char)strtoul(argv[3], nullptr, 16)));
        puts(ok ? "written" : "refused");
        return ok ? 0 : 1;
    }
    if (command == "read") {
        char arg[14];
        // The READ argument is the address as eight hex digits, a comma and "0400", which fills 13
        // characters plus the terminator.
        snprintf(arg, sizeof arg, "%08X,0400", at);
        std::string a = roundTrip("READ", bytes(arg));
        // Only an answer of exactly 1033 bytes is accepted. The 16 bytes printed start at offset 8
        // of it.
        if (a.size() != 1 + 4 + 1 + 2 + 1024 + 1) {
            puts("short");
            return 1;
        }
        for (int i = 0; i < 16; i++) {
            printf("%02X", (unsigned char)a[8 + i]);
        }
        puts("");
        return 0;
    }
    return 2;
}
