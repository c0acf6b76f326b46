#include "platform/net/ImageCache.h"

#include "platform/foundation/Log.h"

#include <openssl/evp.h>

#include <fstream>
#include <iterator>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace

ImageCache::ImageCache(fs::path directory, std::size_t memoryCapacity)
    : directory_(std::move(directory)), capacity_(memoryCapacity) {}

fs::path ImageCache::fileFor(const std::string& url) const { return directory_ / sha256Hex(url); }

ImageData ImageCache::memoryImage(const std::string& url) {
    auto it = index_.find(url);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->second;
}

ImageData ImageCache::diskImage(const std::string& url) {
    std::ifstream in(fileFor(url), std::ios::binary);
    if (!in) return nullptr;
    auto image = std::make_shared<const std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (image->empty()) return nullptr;
    remember(url, image);
    return image;
}

void ImageCache::store(const std::string& url, const ImageData& image) {
    remember(url, image);
    std::error_code ec;
    fs::create_directories(directory_, ec);
    // Written under a temporary name and renamed, so that a reader never
    // sees half a file.
    fs::path file = fileFor(url);
    fs::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(image->data(), static_cast<std::streamsize>(image->size()));
        if (!out) {
            Log::warning("Image cache: cannot write " + partial.string());
            fs::remove(partial, ec);
            return;
        }
    }
    fs::rename(partial, file, ec);
    if (ec) Log::warning("Image cache: cannot rename " + partial.string() + ": " + ec.message());
}

void ImageCache::remember(const std::string& url, const ImageData& image) {
    if (auto it = index_.find(url); it != index_.end()) {
        size_ -= it->second->second->size();
        entries_.erase(it->second);
        index_.erase(it);
    }
    if (image->size() > capacity_) return;
    entries_.emplace_front(url, image);
    index_[url] = entries_.begin();
    size_ += image->size();
    while (size_ > capacity_) {
        size_ -= entries_.back().second->size();
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

}  // namespace platform
