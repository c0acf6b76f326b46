/*
 * Builds the two kinds of section header as plain views that keep no state. The caller passes in
 * whether a group is open and what a touch does, and asks for a new view when that changes.
 */
#include "messaging/members/TagSectionHeaders.h"

#include "messaging/Tool.h"
#include "messaging/home/SessionViewCell.h"
#include "platform/ui/UIScreen.h"

namespace tagsections {

using namespace platform;

std::shared_ptr<UIView> headingView(const std::string& title, CGFloat labelX) {
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, 25));
    header->setBackgroundColor(Tool::colorWithHexString("#f5f5f5"));
    auto label = std::make_shared<UILabel>(CGRectMake(labelX, 7.5, width, 5));
    label->setText(title);
    label->setTextColor(UIColor::darkGrayColor());
    label->setFont(UIFont::systemFontOfSize(11));
    label->setAdjustsFontSizeToFitWidth(true);
    header->addSubview(label);
    return header;
}

// Subview order matters to callers: the title is at index 0 and the opening area comes last, so
// the picker can insert its check box at index 1 and have it lie beneath the opening area.
std::shared_ptr<UIView> groupView(const std::string& title, int section, bool open, CGFloat openWidth,
                                  std::function<void()> openAction) {
    const CGFloat width = UIScreen::mainScreen().bounds().width();
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, width, 50));
    header->setBackgroundColor(UIColor::whiteColor());
    auto label = std::make_shared<UILabel>(CGRectMake(35, 5, width, 30));
    label->setText(title);
    label->setFont(UIFont::systemFontOfSize(14));
    header->addSubview(label);
    auto arrow = imageViewWithFrame(CGRectMake(10, 14, 12, 12));
    arrow->setTag(20000 + section);
    arrow->setImage(UIImage::imageNamed(open ? "arrow_down.png" : "arrow_right.png"));
    header->addSubview(arrow);
    // Sits just inside the 40-point height the member picker gives these headers.
    auto line = std::make_shared<UIView>(CGRectMake(10, 39, width - 20, 0.25));
    line->setBackgroundColor(Tool::colorWithHexString("#bbbebf"));
    header->addSubview(line);
    // Shows no text of its own, so the group's title is set as its accessibility label.
    auto opener = std::make_shared<UIButton>(UIButtonType::Custom);
    opener->setFrame(CGRectMake(0, 0, openWidth, 49));
    opener->setTag(10000 + section);
    opener->setAccessibilityLabel(title);
    opener->addTarget(UIControlEvents::TouchDown, std::move(openAction));
    header->addSubview(opener);
    return header;
}

}  // namespace tagsections
