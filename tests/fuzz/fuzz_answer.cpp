// The answer parser on any frame, then the version text made of its data, both into
// destinations whose size the input picks.
#include <cstdint>
#include <cstring>
#include <vector>

#include "link/monitor.h"
#include "link/transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    size_t capacity = data[0] * 8 + 1;
    size_t textCapacity = data[1] + 1;
    const uint8_t* frame = data + 2;
    size_t n = size - 2;
    // Exactly sized, so the sanitizer sees a write past either end.
    std::vector<uint8_t> answer(capacity);
    int count = flash_parseAnswer(frame, n, answer.data(), capacity);
    if (count < 0 || size_t(count) >= capacity || answer[size_t(count)] != 0)
        __builtin_trap();
    std::vector<char> text(textCapacity);
    monitor_versionText(reinterpret_cast<const char*>(answer.data()), text.data(), textCapacity);
    if (std::memchr(text.data(), 0, textCapacity) == nullptr)
        __builtin_trap();
    return 0;
}
