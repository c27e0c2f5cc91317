/*
 * Keeps the list of load addresses in a work folder. Writing produces one line per address, eight
 * lower-case hex digits and CR LF. Reading accepts digits of either case and CR, LF or CR LF line
 * ends. Removal deletes every listed image and then the list itself. Paths come from path_join
 * with path_imageName or ImageListName.
 */
#include "superfile/imageset.h"

#include <cstdio>
#include <memory>

#include "platform/file.h"
#include "platform/platform.h"
#include "superfile/layout.h"

namespace {

// Accepts lower-case letters as well, so a list edited by hand in either case still reads.
int hexValue(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// One line without its end: exactly eight hex digits.
int parseLine(const std::string& line, uint32_t* address) {
    // Exactly eight characters: "1234" is refused, and "0800A0C0" gives 0x0800A0C0.
    if (line.size() != 8)
        return -1;
    uint32_t value = 0;
    for (char c : line) {
        int digit = hexValue(static_cast<unsigned char>(c));
        if (digit < 0)
            return -1;
        value = (value << 4) | uint32_t(digit);
    }
    *address = value;
    return 0;
}
} // namespace

std::string imageset_imagePath(const std::string& workDir, uint32_t address) {
    return path_join(workDir, path_imageName(address));
}

std::string imageset_listPath(const std::string& workDir) {
    return path_join(workDir, ImageListName);
}

// Opening with "wb" truncates the list to empty.
int imageset_clearList(const std::string& workDir) {
    File file = file_open(imageset_listPath(workDir), "wb");
    return file ? 0 : -1;
}

int imageset_writeList(const std::string& workDir, const std::vector<uint32_t>& addresses) {
    std::string text;
    // Ten bytes per address: eight digits plus CR LF.
    text.reserve(addresses.size() * 10);
    for (uint32_t address : addresses) {
        char line[16];
        // CR LF written out, so every system writes the same bytes.
        std::snprintf(line, sizeof line, "%08x\r\n", static_cast<unsigned>(address));
        text += line;
    }
    std::string path = imageset_listPath(workDir);
    File file = file_open(path, "wb");
    if (!file)
        return -1;
    bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Both the write and the close must succeed; the close is counted so that a failed final flush
    // also fails.
    written = file_close(&file) == 0 && written;
    if (!written) {
        // On failure the list is emptied, and the result of clearing it is ignored.
        imageset_clearList(workDir);
        return -1;
    }
    return 0;
}

int imageset_readList(const std::string& workDir, std::vector<uint32_t>* addresses) {
    File file = file_open(imageset_listPath(workDir), "rb");
    if (!file)
        return -1;
    std::string line;
    int c;
    bool ok = true;
    // CR and LF each end a line, so a CR LF pair leaves an empty line between them, which is
    // skipped here.
    auto endLine = [&]() {
        if (line.empty())
            return; // blank lines (a trailing line end) carry nothing
        uint32_t address;
        // A bad line makes the result -1, but reading goes on, and addresses already read stay in
        // *addresses.
        if (parseLine(line, &address) != 0)
            ok = false;
        else
            addresses->push_back(address);
        line.clear();
    };
    while ((c = std::fgetc(file.get())) != EOF) {
        if (c == '\n' || c == '\r')
            endLine();
        else
            line += char(c);
        // A line longer than 64 characters ends the read at once with -1.
        if (line.size() > 64)
            return -1;
    }
    // Handles a last line that has no line end.
    endLine();
    if (std::ferror(file.get()))
        return -1;
    return ok ? 0 : -1;
}

int imageset_remove(const std::string& workDir) {
    std::vector<uint32_t> addresses;
    // Even when the list reads with an error, the addresses it did yield are still removed.
    int result = imageset_readList(workDir, &addresses);
    for (uint32_t address : addresses) {
        std::string path = imageset_imagePath(workDir, address);
        // A failed remove counts only when the file is still there, so an image that is already
        // missing is no error.
        if (std::remove(path.c_str()) != 0 && file_exists(path.c_str()))
            result = -1;
    }
    std::string list = imageset_listPath(workDir);
    if (std::remove(list.c_str()) != 0 && file_exists(list.c_str()))
        result = -1;
    return result;
}
