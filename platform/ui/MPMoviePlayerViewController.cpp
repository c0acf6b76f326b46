/*
 * Builds the screen's view tree in code: a black root the size of the main screen, with the
 * dismiss button and the label as its subviews.
 */
#include "platform/ui/MPMoviePlayerViewController.h"

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

namespace platform {

void MPMoviePlayerViewController::loadView() {
    auto view = std::make_shared<UIView>(UIScreen::mainScreen().bounds());
    view->setBackgroundColor(UIColor::blackColor());
    setView(view);
    auto done = std::make_shared<UIButton>();
    done->setTitle("完成");
    done->setTitleColor(UIColor::whiteColor());
    done->setFrame(CGRectMake(16, 30, 60, 30));
    // A strong capture would let the controller's own view tree keep it alive; with the weak one,
    // a tap after the controller is gone does nothing.
    std::weak_ptr<MPMoviePlayerViewController> weak = selfAs<MPMoviePlayerViewController>();
    done->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
    });
    view->addSubview(done);
    auto label = std::make_shared<UILabel>(CGRectMake(0, 100, view->frame().width(), 40));
    label->setNumberOfLines(0);
    label->setTextColor(UIColor::whiteColor());
    label->setText("视频 " + contentURL_);
    view->addSubview(label);
}

}  // namespace platform
