/*
 * Shows one picture file at a time, with a counting title and two buttons to step through the
 * list. The constructor fixes the start index, viewDidLoad() builds the views, and from then on
 * showPhotoAtIndex() does all the updating, for the first picture as well as for each tap. Files
 * are read when shown, so only the current picture is loaded.
 */
#include "messaging/chat/PhotoBrowser.h"

#include "messaging/chat/ChatSupport.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

std::shared_ptr<platform::UIImage> pictureOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives a null picture, which the caller shows as an empty view
    // with its own accessibility label.
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return platform::UIImage::imageWithData(std::move(bytes));
}

}  // namespace

PhotoBrowser::PhotoBrowser(std::vector<std::string> photos, int index) : photos_(std::move(photos)) {
    // An empty list is handled first, because std::clamp needs an upper bound not below the lower
    // one. With 5 pictures, index 9 becomes 4.
    index_ = photos_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(photos_.size()) - 1);
}

void PhotoBrowser::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(platform::UIColor::blackColor());
    const auto bounds = root->bounds();
    imageView_ = chat::imageViewWithFrame(platform::CGRect{0, 0, bounds.width(), bounds.height() - 50});
    imageView_->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    imageView_->setClipsToBounds(true);
    root->addSubview(imageView_);
    std::weak_ptr<PhotoBrowser> weak = selfAs<PhotoBrowser>();
    auto button = [&](const char* title, double x, int step) {
        auto made = std::make_shared<platform::UIButton>();
        made->setFrame({x, bounds.height() - 45, 80, 40});
        made->setTitle(title);
        made->setTitleColor(platform::UIColor::whiteColor());
        made->addTarget(platform::UIControlEvents::TouchUpInside, [weak, step] {
            if (auto browser = weak.lock()) browser->showPhotoAtIndex(browser->index_ + step);
        });
        root->addSubview(made);
        return made;
    };
    previous_ = button("上一张", 20, -1);
    next_ = button("下一张", bounds.width() - 100, 1);
    // Comes last, since it uses the image view and both buttons.
    showPhotoAtIndex(index_);
}

void PhotoBrowser::showPhotoAtIndex(int index) {
    if (photos_.empty()) {
        setTitle("0 / 0");
        return;
    }
    index_ = std::clamp(index, 0, static_cast<int>(photos_.size()) - 1);
    setTitle(std::to_string(index_ + 1) + " / " + std::to_string(photos_.size()));
    // Before the view loads only the index and title change; viewDidLoad() then shows the picture
    // at that index.
    if (!imageView_) return;
    auto picture = pictureOf(photos_[index_]);
    imageView_->setImage(picture);
    imageView_->setAccessibilityLabel(picture ? "图片" : "图片无法显示");
    previous_->setHidden(index_ == 0);
    next_->setHidden(index_ + 1 == static_cast<int>(photos_.size()));
}
