/*
 * Opens a flash file on disk for the streaming checks. It picks SHX or superfile by the name,
 * rejects anything that is not a regular, openable, seekable file, takes the size by seeking to
 * the end, and hands the open stream to the matching check.
 */
#include "platform/file.h"
#include "platform/platform.h"
#include "superfile/check.h"
#include "superfile/check_internal.h"
#include "superfile/split.h"

namespace {

// Replaces any earlier report with one holding a single unreadable error at place 0, keeping the
// SHX flag that the name chose.
int unreadable(bool shx, CheckReport* report) {
    *report = CheckReport{};
    report->shx = shx;
    check_add(report, 0, false, 0, CheckError, CheckUnreadable);
    return -1;
}

} // namespace

int check_flashFile(const std::string& path, CheckReport* report, const CheckSink* sink) {
    bool shx = split_isShxName(path);
    if (!file_isRegular(path.c_str()))
        return unreadable(shx, report);
    File file = file_open(path, "rb");
    if (!file)
        return unreadable(shx, report);
    // Read in pieces of our own; the stream's buffer would only copy them once more.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    CheckInput input;
    input.file = file.get();
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return unreadable(shx, report);
    long long size = file_tell(file.get());
    if (size < 0)
        return unreadable(shx, report);
    input.size = uint64_t(size);
    return shx ? check_shxInput(input, report, sink) : check_superfileInput(input, report, sink);
}
