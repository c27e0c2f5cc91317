// The language-file reader on any file: every slot stays a terminated text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a path; one file per process, rewritten for every input.
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("fuzz-lang-" + std::to_string(getpid()) + ".lng"))
                                        .string();
    static const int removedAtExit = std::atexit([] { std::remove(path.c_str()); });
    (void)removedAtExit;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    static auto table = std::make_unique<TextTable>();
    std::memset(table.get(), 0x55, sizeof(TextTable));
    if (lang_loadInto(table.get(), path.c_str()) != 0)
        __builtin_trap();
    // A slot is either untouched or a terminated text.
    for (int slot = 0; slot < TextSlotCount; ++slot) {
        const char* text = table->slots[slot];
        if (std::memchr(text, 0, TextSlotSize) != nullptr)
            continue;
        for (int i = 0; i < TextSlotSize; ++i)
            if (text[i] != 0x55)
                __builtin_trap();
    }
    return 0;
}
