// vantrel-fixture: writes a deterministic RAM loader and code-group images into a folder
// (usage in fixture.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/fixture.h"

// Exit code 2 for every malformed command line.
static int usage() {
    std::fprintf(stderr, "usage: vantrel-fixture [--scale N] [--groups LIST] DIR\n");
    return 2;
}

int main(int argc, char** argv) {
    int scale = 1;
    std::string dir;
    // Starts with every offered group selected.
    CodeGroupSelection selection{};
    for (int row = 0; row < OfferedRowCount; ++row)
        selection_set(&selection, OfferedGroups[row]);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--scale" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            if (scale < 1)
                return usage();
        } else if (arg == "--groups" && i + 1 < argc) {
            // A --groups list replaces the default selection rather than adding to it.
            selection_clear(&selection);
            std::string list = argv[++i];
            for (size_t at = 0; at < list.size();) {
                size_t comma = list.find(',', at);
                int n = std::atoi(list.substr(at, comma - at).c_str());
                // Each comma-separated piece is read with atoi and must name a group the catalogue
                // has a row for.
                if (catalogue_rowOfGroup(n) < 0)
                    return usage();
                selection_set(&selection, n);
                // A trailing comma ends the loop without an empty piece.
                at = comma == std::string::npos ? list.size() : comma + 1;
            }
        } else if (dir.empty() && arg[0] != '-') {
            dir = arg;
        } else {
            return usage();
        }
    }
    if (dir.empty())
        return usage();
    // The loader is written first; if it fails, no images are written.
    if (fixture_writeLoader(dir) != 0 || fixture_writeImages(dir, scale, selection) != 0) {
        std::fprintf(stderr, "vantrel-fixture: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
