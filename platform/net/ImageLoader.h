#pragma once
// Loads images from URLs for the views that show them, through the HTTP
// client, with a memory and disk cache (ImageCache, under Caches).
//
// Each request names its target, the view that shows the image, as a token
// (a shared pointer, held weakly). A later request for the same target
// supersedes the earlier one, whose download is cancelled unless another
// target waits for it too; a target that is gone gets nothing. Targets that
// ask for the same URL at the same time share one download. The handler runs on the main thread:
//   - at once with the image from memory or disk when it is there;
//   - otherwise at once with the placeholder (when one is given), then later
//     with the downloaded image, or with Failed when there is none (bad URL,
//     no connection, an error status, bytes that are not an image): the
//     target keeps showing its placeholder.

#include "platform/net/HTTPClient.h"
#include "platform/net/ImageCache.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {

enum class ImageOrigin { Placeholder, MemoryCache, DiskCache, Network, Failed };

class ImageLoader {
public:
    // The image's bytes (empty for Failed) and where they came from.
    using Handler = std::function<void(ImageOrigin origin, const ImageData& image)>;

    ImageLoader(HTTPClient& client, std::filesystem::path cacheDirectory);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Uses the shared HTTP client and Caches/images.
    static ImageLoader& shared();

    void load(const std::shared_ptr<void>& target, const std::string& url, const ImageData& placeholder,
              Handler handler);
    // Forgets the target's request; its handler runs no more.
    void cancel(const void* target);

    ImageCache& cache() { return cache_; }

private:
    struct Request {
        std::weak_ptr<void> target;
        std::string url;
        Handler handler;
    };
    void download(const std::string& url);
    // Hands the download's result to every target still waiting for the URL.
    void finish(const std::string& url, ImageOrigin origin, const ImageData& image);

    HTTPClient& client_;
    ImageCache cache_;
    std::unordered_map<const void*, Request> requests_;                          // by target
    std::unordered_map<std::string, std::shared_ptr<HTTPOperation>> downloads_;  // by URL
};

}  // namespace platform
