/*
 * Puts the placeholder into the view, then lets the shared loader's callback replace it.
 */
#include "app/ui/ImageViewLoading.h"

#include "platform/net/ImageLoader.h"

using namespace platform;

void setImageWithURL(const std::shared_ptr<UIImageView>& imageView, const std::string& url,
                     const std::shared_ptr<UIImage>& placeholder, std::function<void()> completion) {
    // A null placeholder leaves the view's present image in place.
    if (placeholder) imageView->setImage(placeholder);
    if (url.empty()) {
        if (completion) completion();
        return;
    }
    std::weak_ptr<UIImageView> weakImage = imageView;
    ImageLoader::shared().load(
        imageView, url, nullptr,
        [weakImage, completion = std::move(completion)](ImageOrigin origin, const ImageData& data) {
            // The placeholder stage does not end the load, so the completion must not run for it.
            if (origin == ImageOrigin::Placeholder) return;
            auto view = weakImage.lock();
            if (view && data && origin != ImageOrigin::Failed) {
                if (auto image = UIImage::imageWithData(std::vector<std::uint8_t>(data->begin(), data->end()))) {
                    view->setImage(image);
                }
            }
            // Reached even when the view is gone or the bytes did not decode.
            if (completion) completion();
        });
}
