// Settings in the browser's storage: one localStorage entry per value, "vantrel." + name.
#include <emscripten.h>

#include <cstdlib>

#include "platform/platform.h"

// A text the caller frees, or null when the value (or the storage) is missing.
EM_JS(char*, settingsWebRead, (const char* name), {
    try {
        var value =
            globalThis.localStorage ? localStorage.getItem("vantrel." + UTF8ToString(name)) : null;
        if (value == null)
            return 0;
        var size = lengthBytesUTF8(value) + 1;
        var text = _malloc(size);
        stringToUTF8(value, text, size);
        return text;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, settingsWebWrite, (const char* name, const char* value), {
    try {
        localStorage.setItem("vantrel." + UTF8ToString(name), UTF8ToString(value));
        return 0;
    } catch (e) {
        return -1;
    }
});

int settings_read(const char* name, std::string* value) {
    char* text = settingsWebRead(name);
    if (!text)
        return -1;
    *value = text;
    std::free(text);
    return 0;
}

int settings_write(const char* name, const char* value) {
    return settingsWebWrite(name, value);
}
