/*
 * Keeps image bytes in a bounded list ordered by last use, and in one file per URL. A store fills
 * both, and a disk hit is copied back into memory. The list, its index and size_ have to change
 * together.
 */
#include "platform/net/ImageCache.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"

namespace platform {

namespace fs = std::filesystem;

ImageCache::ImageCache(fs::path directory, std::size_t memoryCapacity)
    : directory_(std::move(directory)), capacity_(memoryCapacity) {
    removeStaleTemporaryFiles(directory_);
}

fs::path ImageCache::fileFor(const std::string& url) const { return directory_ / sha256Hex(url); }

ImageData ImageCache::memoryImage(const std::string& url) {
    auto it = index_.find(url);
    if (it == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, it->second);
    return it->second->second;
}

ImageData ImageCache::diskImage(const std::string& url) {
    auto bytes = readWholeFile(fileFor(url));
    // An empty file counts as a miss, so it is never remembered as an image.
    if (!bytes || bytes->empty()) return nullptr;
    auto image = std::make_shared<const std::string>(std::move(*bytes));
    remember(url, image);
    return image;
}

void ImageCache::store(const std::string& url, const ImageData& image) {
    remember(url, image);
    // Replaced whole, so that a reader never sees half a file.
    fs::path file = fileFor(url);
    // A failed write is only logged; memory may still serve the image. Mode 0600 limits the file
    // to its owner.
    if (!writeFileAtomically(file, *image, 0600)) Log::warning("Image cache: cannot write " + file.string());
}

void ImageCache::remember(const std::string& url, const ImageData& image) {
    if (auto it = index_.find(url); it != index_.end()) {
        // Subtracting the old size first keeps a URL stored twice from being counted twice.
        size_ -= it->second->second->size();
        entries_.erase(it->second);
        index_.erase(it);
    }
    if (image->size() > capacity_) return;
    entries_.emplace_front(url, image);
    index_[url] = entries_.begin();
    size_ += image->size();
    // With a capacity of 10 and images of 4 and 5 held, adding 3 makes 12; dropping the oldest, 4,
    // leaves 8.
    while (size_ > capacity_) {
        size_ -= entries_.back().second->size();
        // The index entry goes first, while the list entry still holds its key.
        index_.erase(entries_.back().first);
        entries_.pop_back();
    }
}

}  // namespace platform
