// The S-record parser (fed in pieces whose size the input's first byte picks) and the SHX
// check on any text. A file the check passes must split.
#include <cstddef>
#include <cstdint>

#include "superfile/check.h"
#include "superfile/shx_parse.h"

namespace {
struct Count {
    size_t blocks = 0;
    uint64_t bytes = 0;
    bool open = false;
};

int blockStart(void* context, uint32_t) {
    Count* count = static_cast<Count*>(context);
    if (count->open)
        __builtin_trap(); // a block starts only after the last one ended
    count->open = true;
    ++count->blocks;
    return 0;
}
int blockData(void* context, const uint8_t*, size_t length) {
    Count* count = static_cast<Count*>(context);
    if (!count->open || length == 0 || length > ShxOutputBufferSize)
        __builtin_trap();
    count->bytes += length;
    return 0;
}
int blockEnd(void* context) {
    static_cast<Count*>(context)->open = false;
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    size_t piece = size_t(data[0]) + 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    size_t length = size - 1;

    Count count;
    static ShxParser parser; // large: its output buffer
    shx_parserInit(&parser, ShxSink{&count, blockStart, blockData, blockEnd});
    int parsed = 0;
    for (size_t at = 0; at < length && parsed == 0; at += piece)
        parsed = shx_parserFeed(&parser, text + at, length - at < piece ? length - at : piece);
    if (parsed == 0)
        parsed = shx_parserFinish(&parser);

    CheckReport report;
    int checked = check_shx(text, length, &report);
    for (const CheckFinding& finding : report.findings)
        check_formatFinding(report, finding);
    if (checked == 0 && (parsed != 0 || count.blocks < 2))
        __builtin_trap();
    return 0;
}
