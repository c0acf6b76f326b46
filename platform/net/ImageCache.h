#pragma once
// Downloaded images in memory and on disk. Disk files live in one directory
// (under Caches) and are named by the SHA-256 of the image's URL, never by
// the URL's text. The memory part drops its least recently used images once
// it holds more than its capacity. Main thread only.

#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {

using ImageData = std::shared_ptr<const std::string>;

class ImageCache {
public:
    static constexpr std::size_t kDefaultMemoryCapacity = 16 * 1024 * 1024;

    explicit ImageCache(std::filesystem::path directory, std::size_t memoryCapacity = kDefaultMemoryCapacity);

    ImageData memoryImage(const std::string& url);
    // Reads the file of the URL, if there is one, and keeps it in memory too.
    ImageData diskImage(const std::string& url);
    // Keeps the image in memory and writes its file.
    void store(const std::string& url, const ImageData& image);

    std::filesystem::path fileFor(const std::string& url) const;

private:
    void remember(const std::string& url, const ImageData& image);

    std::filesystem::path directory_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::list<std::pair<std::string, ImageData>> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<std::pair<std::string, ImageData>>::iterator> index_;
};

}  // namespace platform
