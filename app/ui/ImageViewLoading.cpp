#include "app/ui/ImageViewLoading.h"

#include "platform/net/ImageLoader.h"

using namespace platform;

void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& url,
                     const std::shared_ptr<UIImage>& placeholder) {
    view->setImage(placeholder);
    if (url.empty()) {
        ImageLoader::shared().cancel(view.get());
        return;
    }
    std::weak_ptr<UIImageView> weakView = view;
    ImageLoader::shared().load(view, url, nullptr, [weakView](ImageOrigin origin, const ImageData& data) {
        auto target = weakView.lock();
        if (!target || !data || origin == ImageOrigin::Failed || origin == ImageOrigin::Placeholder) return;
        if (auto image = UIImage::imageWithData(std::vector<std::uint8_t>(data->begin(), data->end()))) {
            target->setImage(image);
        }
    });
}
