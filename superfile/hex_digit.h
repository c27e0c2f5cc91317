// Upper-case hex digits as S-records carry them.
#pragma once
#include <cstdint>

namespace hex_detail {
// Digit values of '0'..'9' and 'A'..'F'; -1 for everything else, lower-case letters too.
struct HexTable {
    int8_t value[256];
    constexpr HexTable() : value() {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 10; ++i)
            value['0' + i] = int8_t(i);
        for (int i = 0; i < 6; ++i)
            value['A' + i] = int8_t(10 + i);
    }
};
constexpr HexTable hexTable;
} // namespace hex_detail

// The digit's value, or -1.
inline int hex_digitValue(char c) {
    return hex_detail::hexTable.value[static_cast<unsigned char>(c)];
}
