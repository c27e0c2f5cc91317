/*
 * Checks what a flash file's images say together, once the report lists them. The first image must
 * lie within the RAM loader's range and hold bytes. Each later image must be non-empty, end inside
 * the 32-bit address space and be covered by known memory, which joins the catalogue's groups with
 * the ranges in the code-group map block. Images on shared addresses are read back through
 * ImageCursor and compared byte for byte, within limits on pairs and comparisons. check_finish
 * then puts the findings in file order.
 */
#include <algorithm>
#include <cstring>

#include "superfile/catalogue.h"
#include "superfile/check_internal.h"

namespace {

// One past the highest 32-bit address; an image whose 64-bit end exceeds this would wrap around.
constexpr uint64_t AddressSpaceEnd = uint64_t(1) << 32;
constexpr uint64_t ReadStep = 1024; // a read-out image is a whole number of these
// Pairs of images on shared bytes that are compared byte for byte; more are refused.
constexpr int CompareLimit = 256;
// Every overlapping pair counts, compared or not, so a file of many stacked images cannot make the
// loop quadratic without bound.
constexpr uint64_t PairLimit = 1000000;
constexpr size_t Piece = 64 * 1024; // compared at a time

// Half-open, so adjacent ranges such as [0, 10) and [10, 20) touch without sharing a byte.
struct Range {
    uint64_t start;
    uint64_t end; // one past the last byte
};

// Summed in 64 bits so that start plus size cannot wrap.
uint64_t loaderEnd() {
    return uint64_t(CodeGroupCatalogue[0].start) + CodeGroupCatalogue[0].size;
}

bool insideLoaderRange(const CheckImage& image) {
    return image.address >= CodeGroupCatalogue[0].start &&
           uint64_t(image.address) + image.length <= loaderEnd();
}

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Known memory: the RAM loader's range, the catalogue's groups, and the ranges that the
// code-group map sends to the phone (it names groups that the catalogue lacks).
std::vector<Range> knownMemory() {
    std::vector<Range> ranges;
    for (int n = 0; n < CodeGroupCount; ++n) {
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size != 0)
            ranges.push_back({group.start, uint64_t(group.start) + group.size});
    }
    // Offsets as the block is laid out: 21 entries of 8 bytes, each a big-endian first and last
    // address, beginning 22 bytes in. An entry of all FF bytes is unused, and one whose last lies
    // below its first is skipped.
    constexpr size_t MapData = 2, FirstEntry = 20, EntrySize = 8, Entries = 21;
    for (size_t k = 0; k < Entries; ++k) {
        const uint8_t* entry = CodeGroupMapBlock + MapData + FirstEntry + k * EntrySize;
        uint32_t first = bigEndian32(entry);
        uint32_t last = bigEndian32(entry + 4);
        if (first == 0xFFFFFFFF && last == 0xFFFFFFFF)
            continue;
        if (last >= first)
            ranges.push_back({first, uint64_t(last) + 1});
    }
    return ranges;
}

// Walks forward by the farthest end of any range holding the current byte. For example, with [0,
// 10) and [5, 20), a span from 2 to 15 goes 2 → 10 → 20 and is covered; if no range holds the
// current byte, there is a hole.
bool covered(const std::vector<Range>& ranges, uint64_t start, uint64_t end) {
    uint64_t at = start;
    while (at < end) {
        uint64_t reach = at;
        for (const Range& range : ranges)
            if (at >= range.start && at < range.end && range.end > reach)
                reach = range.end;
        if (reach == at)
            return false;
        at = reach;
    }
    return true;
}

// A read-out image is its group rounded up to whole 1024-byte steps, so its last bytes
// may reach into the next group. That is harmless when the image there is written later.
bool readOutPadding(const CheckImage& low, size_t lowIndex, const CheckImage& high,
                    size_t highIndex) {
    // Padding is excused only when the image it runs into comes later in the file, so it
    // overwrites those bytes.
    if (highIndex < lowIndex)
        return false;
    for (int n = 1; n < CodeGroupCount; ++n) {
        const CodeGroup& group = CodeGroupCatalogue[n];
        if (group.size == 0 || group.start != low.address)
            continue;
        // Rounds the size up to whole steps: a 1500-byte group gives (1500 + 1023) / 1024 * 1024 =
        // 2048.
        uint64_t rounded = (uint64_t(group.size) + ReadStep - 1) / ReadStep * ReadStep;
        return low.length == rounded &&
               uint64_t(high.address) >= uint64_t(group.start) + group.size;
    }
    return false;
}

// Whether length bytes from offset a of image x equal those from offset b of image y.
bool sameBytes(const CheckInput& input, bool shx, const CheckImage& x, uint64_t a,
               const CheckImage& y, uint64_t b, uint64_t length) {
    // Both cursors start at their image's first byte. The skip lambda reuses buffer one as
    // scratch, and either image ending early counts as different.
    std::vector<uint8_t> one(Piece), two(Piece);
    ImageCursor first, second;
    cursor_open(&first, &input, shx, x);
    cursor_open(&second, &input, shx, y);
    auto skip = [&one](ImageCursor* cursor, uint64_t count) {
        while (count > 0) {
            size_t got = cursor_read(cursor, one.data(), size_t(std::min<uint64_t>(count, Piece)));
            if (got == 0)
                return false;
            count -= got;
        }
        return true;
    };
    if (!skip(&first, a) || !skip(&second, b))
        return false;
    while (length > 0) {
        size_t want = size_t(std::min<uint64_t>(length, Piece));
        size_t got = cursor_read(&first, one.data(), want);
        // The second image is asked for exactly what the first gave, so the two buffers stay
        // aligned.
        if (got == 0 || cursor_read(&second, two.data(), got) != got ||
            std::memcmp(one.data(), two.data(), got) != 0)
            return false;
        length -= got;
    }
    return true;
}

void checkShared(const CheckInput& input, CheckReport* report) {
    const std::vector<CheckImage>& images = report->images;
    std::vector<size_t> order(images.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so images at one address keep their file order.
    std::stable_sort(order.begin(), order.end(), [&images](size_t a, size_t b) {
        return images[a].address < images[b].address;
    });
    int compared = 0;
    uint64_t pairs = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const CheckImage& low = images[order[k]];
        uint64_t lowEnd = uint64_t(low.address) + low.length;
        // Only images that begin before low ends can share bytes with it. Sorting by address makes
        // the scan stop at the first one that does not.
        for (size_t m = k + 1; m < order.size() && images[order[m]].address < lowEnd; ++m) {
            const CheckImage& high = images[order[m]];
            if (++pairs > PairLimit)
                return;
            if (high.length == 0 || low.length == 0)
                continue;
            // Reported at the later of the two in the file.
            bool highLater = order[m] > order[k];
            const CheckImage& later = highLater ? high : low;
            const CheckImage& earlier = highLater ? low : high;
            // For example, low at 0x1000 with 0x800 bytes ends at 0x1800; high at 0x1400 with
            // 0x1000 bytes ends at 0x2400; shared is 0x1800 − 0x1400 = 0x400.
            uint64_t shared = std::min(lowEnd, uint64_t(high.address) + high.length) - high.address;
            if (high.address == low.address) {
                // Once CompareLimit is passed, no bytes are read and the pair counts as not the
                // same.
                bool same = low.length == high.length && ++compared <= CompareLimit &&
                            sameBytes(input, report->shx, low, 0, high, 0, low.length);
                check_add(report, later.where, true, later.address,
                          same ? CheckWarning : CheckError,
                          same ? CheckSameAddressSameBytes : CheckSameAddressOtherBytes,
                          {check_hex32(later.address), check_number(earlier.where)});
            } else if (!readOutPadding(low, order[k], high, order[m])) {
                // Compares low's bytes from high's offset inside it with the start of high, over
                // the shared length only.
                bool same =
                    ++compared <= CompareLimit &&
                    sameBytes(input, report->shx, low, high.address - low.address, high, 0, shared);
                if (!same)
                    check_add(report, later.where, true, later.address, CheckError,
                              CheckOverlapOtherBytes,
                              {check_number(shared), check_hex32(earlier.address),
                               check_number(earlier.where)});
            }
            if (compared > CompareLimit)
                return; // refused already; a file of many overlaps is not worth more time
        }
    }
}

} // namespace

// Index 0, the loader, is skipped. From each later image, the part inside the loader's range is
// taken off. For example, an image of 0x3000 bytes whose first 0x1000 lie in that range adds
// 0x2000.
uint64_t check_flashBytes(const CheckReport& report) {
    uint64_t bytes = 0;
    uint64_t loaderStart = CodeGroupCatalogue[0].start;
    for (size_t i = 1; i < report.images.size(); ++i) {
        const CheckImage& image = report.images[i];
        uint64_t start = image.address;
        uint64_t end = start + image.length;
        uint64_t inside = 0;
        if (end > loaderStart && start < loaderEnd())
            inside = std::min(end, loaderEnd()) - std::max(start, loaderStart);
        bytes += image.length - inside;
    }
    return bytes;
}

// The check order matters. The first image is judged against the loader's range, and each image
// then against the address space and known memory. Flash bytes and sharing come last, over the
// full list.
void check_layout(const CheckInput& input, uint64_t end, CheckReport* report) {
    const std::vector<CheckImage>& images = report->images;
    if (images.empty()) {
        check_add(report, end, false, 0, CheckError, CheckNoImage);
        return;
    }
    const CodeGroup& loader = CodeGroupCatalogue[0];
    const CheckImage& first = images[0];
    // A first image outside the range gets only that finding; the empty check applies only to one
    // that fits.
    if (!insideLoaderRange(first))
        check_add(
            report, first.where, true, first.address, CheckError, CheckLoaderOutside,
            {check_number(first.length), check_hex32(loader.start), check_hex32(loaderEnd() - 1)});
    else if (first.length == 0)
        check_add(report, first.where, true, first.address, CheckError, CheckLoaderEmpty);

    std::vector<Range> known = knownMemory();
    for (size_t i = 0; i < images.size(); ++i) {
        const CheckImage& image = images[i];
        uint64_t imageEnd = uint64_t(image.address) + image.length;
        if (i > 0 && image.length == 0)
            check_add(report, image.where, true, image.address, CheckError, CheckEmptyImage);
        // The address-space check comes first, so an image past 2^32 is not also reported as
        // unknown memory.
        if (imageEnd > AddressSpaceEnd)
            check_add(report, image.where, true, image.address, CheckError, CheckPastAddressSpace,
                      {check_number(image.length)});
        else if (i > 0 && image.length > 0 && !covered(known, image.address, imageEnd))
            check_add(report, image.where, true, image.address, CheckError, CheckUnknownMemory,
                      {check_number(image.length), check_hex32(image.address)});
    }
    // Counted in bytes: a second image in the loader's range writes nothing into flash.
    if (check_flashBytes(*report) == 0)
        check_add(report, end, false, 0, CheckError, CheckNothingToWrite,
                  {check_hex32(loader.start), check_hex32(loaderEnd() - 1)});
    checkShared(input, report);
}

// Stable, so findings at the same place keep the order in which they were added.
void check_finish(CheckReport* report) {
    std::stable_sort(
        report->findings.begin(), report->findings.end(),
        [](const CheckFinding& a, const CheckFinding& b) { return a.where < b.where; });
}
