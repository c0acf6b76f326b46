#pragma once
// The pictures of a conversation, one at a time, from a given one on: the
// title counts them ("2 / 5"), the buttons "上一张" and "下一张" move
// through them. Main thread.

#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class UIButton;
class UIImageView;
}  // namespace platform

class PhotoBrowser : public platform::UIViewController {
public:
    // The pictures' files; the index is clamped into them.
    PhotoBrowser(std::vector<std::string> photos, int index);

    int currentIndex() const { return index_; }
    const std::vector<std::string>& photos() const { return photos_; }
    void showPhotoAtIndex(int index);

    void viewDidLoad() override;

private:
    std::vector<std::string> photos_;
    int index_ = 0;
    std::shared_ptr<platform::UIImageView> imageView_;
    std::shared_ptr<platform::UIButton> previous_;
    std::shared_ptr<platform::UIButton> next_;
};
