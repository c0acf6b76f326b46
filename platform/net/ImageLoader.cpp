/*
 * Answers image requests from memory, then disk, then a download shared by all targets waiting for
 * the same URL. Two maps carry the state: requests by target address and running downloads by URL.
 * A finished download is checked, stored and handed to its waiting targets; cancelling the last
 * target that wants a URL also cancels its download.
 */
#include "platform/net/ImageLoader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool isWebURL(const std::string& url) {
    return (url.rfind("https://", 0) == 0 && url.size() > 8) || (url.rfind("http://", 0) == 0 && url.size() > 7);
}

// JPEG, PNG, GIF and WebP, told by their first bytes; anything else (an
// error page sent with status 200, for one) is not kept as an image.
bool looksLikeImage(const std::string& bytes) {
    // compare cuts its range to the body's length, so a body shorter than the prefix just fails to
    // match.
    auto startsWith = [&](std::string_view prefix) { return bytes.compare(0, prefix.size(), prefix) == 0; };
    // RIFF also begins other formats, such as WAV, so WebP needs its tag in bytes 8 to 11 as well,
    // hence at least 12 bytes.
    return startsWith("\xFF\xD8\xFF") || startsWith("\x89PNG\r\n\x1A\n") || startsWith("GIF87a") ||
           startsWith("GIF89a") || (startsWith("RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0);
}

}  // namespace

ImageLoader::ImageLoader(HTTPClient& client, std::filesystem::path cacheDirectory)
    : client_(client), cache_(std::move(cacheDirectory)) {}

ImageLoader::~ImageLoader() {
    // The handlers of running downloads capture this loader, so they must not run once it is gone.
    for (auto& [url, operation] : downloads_) operation->cancel();
}

ImageLoader& ImageLoader::shared() {
    // The client is made while the arguments are evaluated, before the loader, so at exit the
    // loader is destroyed first and can still cancel its operations.
    static ImageLoader loader(HTTPClient::shared(), Paths::cachesDirectory() / "images");
    return loader;
}

void ImageLoader::cancel(const void* target) {
    auto it = requests_.find(target);
    if (it == requests_.end()) return;
    // The URL is saved and the request erased before the search, or this target would count as
    // still wanting its own download.
    std::string url = std::move(it->second.url);
    requests_.erase(it);
    bool stillWanted =
        std::any_of(requests_.begin(), requests_.end(), [&](const auto& entry) { return entry.second.url == url; });
    if (stillWanted) return;
    if (auto download = downloads_.find(url); download != downloads_.end()) {
        download->second->cancel();
        downloads_.erase(download);
    }
}

void ImageLoader::load(const std::shared_ptr<void>& target, const std::string& url, const ImageData& placeholder,
                       Handler handler) {
    const void* key = target.get();
    // Comes before the cache checks, so that an earlier, slower download cannot later replace the
    // image this call shows.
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
    // The map key is only an address; the weak pointer stored with it tells finish whether the
    // target still exists.
    requests_[key] = Request{target, url, std::move(handler)};
    if (!downloads_.contains(url)) download(url);
}

void ImageLoader::download(const std::string& url) {
    // The response cache stays off by default, so the completion runs at most once for each
    // download.
    HTTPRequest request;
    request.url = url;
    auto operation = HTTPOperation::make(
        std::move(request),
        [this, url](const HTTPResponse& response) {
            if (!looksLikeImage(response.body)) {
                Log::warning("Image loader: the reply is not an image");
                finish(url, ImageOrigin::Failed, nullptr);
                return;
            }
            auto image = std::make_shared<const std::string>(response.body);
            cache_.store(url, image);
            finish(url, ImageOrigin::Network, image);
        },
        [this, url](const HTTPError&) { finish(url, ImageOrigin::Failed, nullptr); });
    downloads_[url] = operation;
    client_.enqueue(operation);
}

void ImageLoader::finish(const std::string& url, ImageOrigin origin, const ImageData& image) {
    // Erased before the handlers run, so one that loads the same URL again starts a new download
    // instead of waiting on this finished one.
    downloads_.erase(url);
    // Taken out first: a handler may start a new load for its target.
    std::vector<std::pair<std::shared_ptr<void>, Handler>> waiting;
    for (auto it = requests_.begin(); it != requests_.end();) {
        if (it->second.url != url) {
            ++it;
            continue;
        }
        // Locking keeps the target alive until its handler has been called. Requests whose target
        // is gone are erased without a call.
        if (auto target = it->second.target.lock())
            waiting.emplace_back(std::move(target), std::move(it->second.handler));
        it = requests_.erase(it);
    }
    for (auto& [target, handler] : waiting) handler(origin, image);
}

}  // namespace platform
