/*
 * Builds paths the same way on every platform: a folder joined to a name, and the image file name
 * of a load address.
 */
#include <cstdio>

#include "platform/platform.h"

std::string path_join(const std::string& dir, const std::string& name) {
    if (dir.empty())
        return name;
    std::string joined = dir;
    char last = joined.back();
    // A trailing '/' is accepted on Windows too, so "C:/x/" and "a" give "C:/x/a".
    if (last != path_separator() && last != '/')
        joined += path_separator();
    return joined + name;
}

std::string path_imageName(uint32_t address) {
    char name[16];
    // 0x1000 gives "00001000.smg"; its 12 characters and the NUL fit in 16.
    std::snprintf(name, sizeof name, "%08X.smg", static_cast<unsigned>(address));
    return name;
}
