// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct TempDir {
    std::filesystem::path path;

    TempDir() {
        static std::atomic<int> counter{0};
        auto base = std::filesystem::temp_directory_path();
        // A name another run may hold already is passed over, never shared.
        for (;;) {
            path = base / ("vantrel-test-" + std::to_string(std::rand()) + "-" +
                           std::to_string(counter++));
            if (std::filesystem::create_directory(path))
                break;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string str() const {
        return path.string();
    }
    // The full path of a name inside the folder.
    std::string file(const std::string& name) const {
        return (path / name).string();
    }
    // Writes a file inside the folder and returns its full path.
    std::string write(const std::string& name, const std::string& content) const {
        std::filesystem::path target = path / name;
        std::ofstream(target, std::ios::binary) << content;
        return target.string();
    }
};
