// Settings store: text values under HKEY_CURRENT_USER\Software\Vantrel.
#include <windows.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr const char* SettingsKey = "Software\\Vantrel";

struct KeyCloser {
    void operator()(HKEY key) const {
        RegCloseKey(key);
    }
};
using Key = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

} // namespace

int settings_read(const char* name, std::string* value) {
    HKEY raw = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS)
        return -1;
    Key key(raw);
    // Ask for the size first: a value longer than any fixed buffer is read whole, not lost.
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return -1;
    std::vector<char> bytes(size + 1, '\0');
    LONG result = RegQueryValueExA(key.get(), name, nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(bytes.data()), &size);
    if (result != ERROR_SUCCESS)
        return -1;
    // The stored bytes need not end in a zero; the text runs to the first one.
    bytes[size] = '\0';
    value->assign(bytes.data(), strnlen(bytes.data(), size));
    return 0;
}

int settings_write(const char* name, const char* value) {
    HKEY raw = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &raw, nullptr) != ERROR_SUCCESS)
        return -1;
    Key key(raw);
    DWORD size = static_cast<DWORD>(std::strlen(value) + 1);
    return RegSetValueExA(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), size) ==
                   ERROR_SUCCESS
               ? 0
               : -1;
}
