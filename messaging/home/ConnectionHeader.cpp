/*
 * Builds a new strip on each call and keeps no state, so whoever shows one must take the old one
 * down itself.
 */
#include "messaging/home/ConnectionHeader.h"

#include "messaging/home/SessionViewCell.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

namespace connectionheader {

using namespace platform;

std::shared_ptr<UIView> forState(int state) {
    if (state == 2) return nullptr;
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, 320, 45));
    header->setBackgroundColor(UIColor::colorWithRed(1.0, 0.87, 0.87, 1));
    // The failed mark spans x 10 to 40, so its text starts at 50. Any state other than 0 and 2
    // gets this failed form.
    auto label = std::make_shared<UILabel>(state == 0 ? CGRectMake(15, 0, 310, 45) : CGRectMake(50, 0, 270, 45));
    label->setText(state == 0 ? "连接中..." : "无法连接到服务器");
    label->setFont(UIFont::systemFontOfSize(14));
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::colorWithRed(0.46, 0.40, 0.40, 1));
    if (state != 0) {
        auto failed = imageViewWithFrame(CGRectMake(10, 8, 30, 30));
        failed->setImage(UIImage::imageNamed("messageSendFailed"));
        header->addSubview(failed);
    }
    header->addSubview(label);
    return header;
}

}  // namespace connectionheader
