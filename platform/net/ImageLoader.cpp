#include "platform/net/ImageLoader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace platform {

namespace {

bool isWebURL(const std::string& url) {
    return (url.rfind("https://", 0) == 0 && url.size() > 8) || (url.rfind("http://", 0) == 0 && url.size() > 7);
}

// JPEG, PNG, GIF and WebP, told by their first bytes; anything else (an
// error page sent with status 200, for one) is not kept as an image.
bool looksLikeImage(const std::string& bytes) {
    auto startsWith = [&](std::string_view prefix) { return bytes.compare(0, prefix.size(), prefix) == 0; };
    return startsWith("\xFF\xD8\xFF") || startsWith("\x89PNG\r\n\x1A\n") || startsWith("GIF87a") ||
           startsWith("GIF89a") || (startsWith("RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0);
}

}  // namespace

ImageLoader::ImageLoader(HTTPClient& client, std::filesystem::path cacheDirectory)
    : client_(client), cache_(std::move(cacheDirectory)) {}

ImageLoader::~ImageLoader() {
    for (auto& [key, request] : requests_) {
        if (request.operation) request.operation->cancel();
    }
}

ImageLoader& ImageLoader::shared() {
    static ImageLoader loader(HTTPClient::shared(), Paths::cachesDirectory() / "images");
    return loader;
}

void ImageLoader::cancel(const void* target) {
    auto it = requests_.find(target);
    if (it == requests_.end()) return;
    if (it->second.operation) it->second.operation->cancel();
    requests_.erase(it);
}

void ImageLoader::load(const std::shared_ptr<void>& target, const std::string& url, const ImageData& placeholder,
                       Handler handler) {
    const void* key = target.get();
    cancel(key);
    if (ImageData image = cache_.memoryImage(url)) {
        handler(ImageOrigin::MemoryCache, image);
        return;
    }
    if (placeholder) handler(ImageOrigin::Placeholder, placeholder);
    if (!isWebURL(url)) {
        handler(ImageOrigin::Failed, nullptr);
        return;
    }
    if (ImageData image = cache_.diskImage(url)) {
        handler(ImageOrigin::DiskCache, image);
        return;
    }
    std::uint64_t generation = nextGeneration_++;
    requests_[key] = Request{target, generation, nullptr};
    download(key, generation, url, std::move(handler));
}

void ImageLoader::download(const void* key, std::uint64_t generation, const std::string& url, Handler handler) {
    HTTPRequest request;
    request.url = url;
    auto finish = [this, key, generation, handler](ImageOrigin origin, const ImageData& image) {
        auto it = requests_.find(key);
        if (it == requests_.end() || it->second.generation != generation) return;
        std::shared_ptr<void> target = it->second.target.lock();
        requests_.erase(it);
        if (target) handler(origin, image);
    };
    auto operation = HTTPOperation::make(
        std::move(request),
        [this, url, finish](const HTTPResponse& response) {
            if (!looksLikeImage(response.body)) {
                Log::warning("Image loader: the reply is not an image");
                finish(ImageOrigin::Failed, nullptr);
                return;
            }
            auto image = std::make_shared<const std::string>(response.body);
            cache_.store(url, image);
            finish(ImageOrigin::Network, image);
        },
        [finish](const HTTPError&) { finish(ImageOrigin::Failed, nullptr); });
    requests_[key].operation = operation;
    client_.enqueue(operation);
}

}  // namespace platform
