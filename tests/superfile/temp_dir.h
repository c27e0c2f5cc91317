// A fresh folder per test, removed with its contents at the end.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture.h"

// Each instance makes a new folder under the system's temporary folder and removes it and
// everything in it on destruction.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        static std::atomic<int> counter{0};
        auto base = std::filesystem::temp_directory_path();
        // create_directory returns false for an existing name, so the loop tries another; the
        // counter makes each try within the process differ.
        for (;;) {
            path = base /
                   ("vantrel-sf-" + std::to_string(std::rand()) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directory(path))
                break;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path, ignored);
    }
    std::string str() const {
        return path.string();
    }
    std::string file(const std::string& name) const {
        return (path / name).string();
    }
};

// Whole-file text helpers over the fixture file calls, byte for byte.
inline std::string readText(const std::string& path) {
    std::vector<uint8_t> bytes = fixture_readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void writeText(const std::string& path, const std::string& text) {
    fixture_writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
