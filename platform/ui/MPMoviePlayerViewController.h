#pragma once
// The full-screen movie player. Nothing is played here: the screen names the
// movie it was given (its URL) and offers "完成", which dismisses it.

#include "platform/ui/UIViewController.h"

#include <string>

namespace platform {

class MPMoviePlayerViewController : public UIViewController {
public:
    explicit MPMoviePlayerViewController(std::string contentURL) : contentURL_(std::move(contentURL)) {}

    const std::string& contentURL() const { return contentURL_; }
    void loadView() override;

private:
    std::string contentURL_;
};

}  // namespace platform
