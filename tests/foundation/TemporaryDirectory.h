#pragma once
// A fresh directory for one test, removed afterwards; and the same made the
// data or resource directory of the process on construction, so that members
// declared after it (shared stores) never see the real home directory.

#include "platform/foundation/Paths.h"

#include <filesystem>
#include <random>
#include <string>

namespace foundation_test {

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("veltrona-foundation-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TemporaryDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class DataDirectory : public TemporaryDirectory {
public:
    DataDirectory() { platform::Paths::setDataDirectory(path()); }
};

class ResourceDirectory : public TemporaryDirectory {
public:
    ResourceDirectory() { platform::Paths::setResourceDirectory(path()); }
    ~ResourceDirectory() { platform::Paths::setResourceDirectory(VELTRONA_RESOURCE_DIR); }
};

}  // namespace foundation_test
