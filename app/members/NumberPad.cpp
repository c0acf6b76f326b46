/*
 * Turns touches on a pad of keys into edits of one label's text. Keys forward their touches to the
 * pad, which keeps the followed touch in lastTouch_ and compares its position with the key frames.
 * layoutSubviews sets those frames, so the area drawn is also the area hit. The text lives in the
 * label alone: typedText and deletedText compute the next text from the current one. A held clear
 * key runs beside this, through a long-press recogniser and a timed repeat that share one flag.
 */
#include "app/members/NumberPad.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/util/StringUtils.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIDevice.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

#include <cmath>

using namespace platform;

namespace {

constexpr double kRepeatSeconds = 0.1;

// Frames are in the superview's coordinates, so the point must be in the pad's own and the view a
// direct child of the pad.
bool contains(const UIView& view, CGPoint point) { return view.frame().contains(point); }

}  // namespace

// --- NumberPadStyle

CGRect NumberPadStyle::numberPadFrame() const {
    const double height = UIScreen::mainScreen().scale() == 2 ? 264.5 : 265;
    return CGRectMake(0, Constants::SCREEN_HEIGHT() - 284 - 64, Constants::SCREEN_WIDTH(), height);
}

std::shared_ptr<UIColor> NumberPadStyle::numberPadBackgroundColor() const { return ColorConstants::colorBg(); }
std::shared_ptr<UIFont> NumberPadStyle::numberButtonFont() const { return UIFont::systemFontOfSize(32); }
std::shared_ptr<UIColor> NumberPadStyle::numberButtonTextColor() const { return ColorConstants::colorDark(); }
std::shared_ptr<UIColor> NumberPadStyle::numberButtonBackgroundColor() const { return ColorConstants::color2(); }
std::shared_ptr<UIColor> NumberPadStyle::numberButtonHighlightedColor() const {
    return ColorConstants::colorWithHexString("#f5f5f5");
}

// --- NumberPadButton

std::shared_ptr<NumberPadButton> NumberPadButton::create(const std::shared_ptr<UIColor>& normal,
                                                         const std::shared_ptr<UIColor>& highlighted) {
    auto button = std::make_shared<NumberPadButton>();
    button->setBackgroundImage(UIImage::imageWithColor(*highlighted), UIControlState::Highlighted);
    button->setBackgroundImage(UIImage::imageWithColor(*normal), UIControlState::Normal);
    return button;
}

// The button's own handling runs first, so the highlight the pad then sets has the last word.
void NumberPadButton::touchesBegan(const UITouchSet& touches) {
    HMButton::touchesBegan(touches);
    if (auto next = nextResponder()) next->touchesBegan(touches);
}

void NumberPadButton::touchesMoved(const UITouchSet& touches) {
    HMButton::touchesMoved(touches);
    if (auto next = nextResponder()) next->touchesMoved(touches);
}

void NumberPadButton::touchesEnded(const UITouchSet& touches) {
    HMButton::touchesEnded(touches);
    if (auto next = nextResponder()) next->touchesEnded(touches);
}

void NumberPadButton::touchesCancelled(const UITouchSet& touches) {
    HMButton::touchesCancelled(touches);
    if (auto next = nextResponder()) next->touchesCancelled(touches);
}

void NumberPadButton::np_touchesCancelled(const UITouchSet& touches) { HMButton::touchesCancelled(touches); }

// --- NumberPad

std::shared_ptr<NumberPad> NumberPad::create(std::shared_ptr<HMLabel> label, std::shared_ptr<NumberPadStyle> style) {
    std::shared_ptr<NumberPad> pad(
        new NumberPad(std::move(label), style ? std::move(style) : std::make_shared<NumberPadStyle>()));
    // Runs after construction because build() takes a weak handle to the pad, which needs a
    // shared_ptr that already owns it.
    pad->build();
    return pad;
}

NumberPad::NumberPad(std::shared_ptr<HMLabel> label, std::shared_ptr<NumberPadStyle> style)
    : style_(std::move(style)), label_(std::move(label)) {}

std::shared_ptr<NumberPadButton> NumberPad::plainKey(const char* imageName) const {
    auto key = NumberPadButton::create(style_->numberButtonBackgroundColor(), style_->numberButtonHighlightedColor());
    auto image = std::make_shared<UIImageView>(UIImage::imageNamed(imageName));
    image->sizeToFit();
    key->addSubview(image);
    return key;
}

void NumberPad::build() {
    buttonMembers_ = plainKey("IcMembers");
    buttonMembers_->setAccessibilityLabel("会员列表");
    buttonClear_ = plainKey("IcPadDelete");
    buttonClear_->setAccessibilityLabel("删除");
    setFrame(style_->numberPadFrame());
    // Made against the whole screen, the pad follows its screen's height: the
    // screen's view, once below the bar, is shorter by the bar, and so is the
    // pad, whose bottom then stays clear of what lies under it.
    setAutoresizingMask(UIViewAutoresizing::FlexibleHeight);
    setBackgroundColor(style_->numberPadBackgroundColor());
    // The position in numberButtons_ equals the digit. layoutSubviews indexes by it, so 0 is added
    // first although it sits in the bottom row.
    for (int index = 0; index <= 9; ++index) {
        auto key = numberButton(index);
        addSubview(key);
        numberButtons_.push_back(key);
    }
    addSubview(buttonMembers_);
    auto longPress = std::make_shared<UILongPressGestureRecognizer>();
    // The pad owns the clear key and through it the recogniser, so a strong capture would be a
    // cycle that keeps the pad alive.
    std::weak_ptr<NumberPad> weakSelf = selfAs<NumberPad>();
    longPress->addTarget([weakSelf](UIGestureRecognizer& gesture) {
        if (auto self = weakSelf.lock()) self->longPressGestureRecognizerAction(gesture);
    });
    // Recognising the press must not cancel the touch: touchesCancelled would drop lastTouch_, on
    // which both the repeat and the lift-off depend.
    longPress->setCancelsTouchesInView(false);
    buttonClear_->addGestureRecognizer(longPress);
    addSubview(buttonClear_);
}

std::shared_ptr<NumberPadButton> NumberPad::numberButton(int index) const {
    auto key = NumberPadButton::create(style_->numberButtonBackgroundColor(), style_->numberButtonHighlightedColor());
    key->setTitleColor(style_->numberButtonTextColor(), UIControlState::Normal);
    key->titleLabel()->setFont(style_->numberButtonFont());
    key->setTitle(std::to_string(index), UIControlState::Normal);
    return key;
}

void NumberPad::layoutSubviews() {
    UIView::layoutSubviews();
    const double s = style_->separator();
    const double width = bounds().width();
    const double height = bounds().height();
    // Truncating keeps the rows within the height: at height 264.5 and separator 0.5, h is 0.5 +
    // trunc(263 / 4) = 65.5, the rows start at 0.5, 66.5, 132.5 and 198.5, and the last one ends
    // at 264. The gaps let the pad's background show through as lines.
    const double h = s + std::trunc((height - 3 * s) / 4);
    const double w = (width - 2 * s) / 3;
    for (int digit = 1; digit <= 9; ++digit) {
        // Digit 6 gives column 2, row 1.
        const int column = (digit - 1) % 3;
        const int row = (digit - 1) / 3;
        numberButtons_[digit]->setFrame(CGRectMake(column * (w + s), s + row * (h + s), w, h));
    }
    const double bottomY = s + 3 * (h + s);
    buttonMembers_->setFrame(CGRectMake(0, bottomY, w, h));
    numberButtons_[0]->setFrame(CGRectMake(w + s, bottomY, w, h));
    buttonClear_->setFrame(CGRectMake(2 * (w + s), bottomY, w, h));
    for (const auto& key : {buttonMembers_, buttonClear_}) {
        for (const auto& image : key->subviews()) {
            if (!std::dynamic_pointer_cast<UIImageView>(image)) continue;
            const CGSize size = image->frame().size;
            image->setFrame(CGRectMake((w - size.width) / 2, (h - size.height) / 2, size.width, size.height));
        }
    }
}

// The position in the pad's coordinates; lastTouch_ must be set, which callers check first.
CGPoint NumberPad::lastTouchLocation() const {
    return lastTouch_->locationInView(std::const_pointer_cast<UIView>(selfAs<UIView>()));
}

bool NumberPad::follows(const UITouchSet& touches) const {
    return lastTouch_ && std::find(touches.begin(), touches.end(), lastTouch_) != touches.end();
}

void NumberPad::touchesBegan(const UITouchSet& touches) {
    UIDevice::currentDevice().playInputClick();
    // A second finger landing before the first lifts commits the first one's digit at once: with 1
    // still held, touching 2 types 1 now and 2 when that finger lifts. The first finger's own lift
    // is then ignored, as follows() no longer matches it.
    if (lastTouch_) performLastTouchAction();
    for (const auto& touch : touches) lastTouch_ = touch;
    if (!lastTouch_) return;
    const CGPoint point = lastTouchLocation();
    for (const auto& key : numberButtons_) {
        if (contains(*key, point)) {
            key->setHighlighted(true);
        } else {
            key->setHighlighted(false);
            // The plain touchesCancelled would forward to the pad and clear lastTouch_ in the
            // middle of this touch.
            key->np_touchesCancelled(touches);
        }
    }
}

void NumberPad::touchesMoved(const UITouchSet& touches) {
    if (!follows(touches)) return;
    const CGPoint point = lastTouchLocation();
    // Sliding back onto the clear key does not restart the repeat, since only the recogniser's
    // Began state sets the flag.
    if (!contains(*buttonClear_, point)) {
        buttonClear_->np_touchesCancelled(touches);
        clearButtonLongPressGesture_ = false;
    }
    if (contains(*buttonMembers_, point)) buttonMembers_->np_touchesCancelled(touches);
    for (const auto& key : numberButtons_) key->setHighlighted(contains(*key, point));
    buttonClear_->setHighlighted(contains(*buttonClear_, point));
    buttonMembers_->setHighlighted(contains(*buttonMembers_, point));
}

void NumberPad::touchesEnded(const UITouchSet& touches) {
    if (!follows(touches)) return;
    const CGPoint point = lastTouchLocation();
    // Lifting on the clear key deletes once, also after a hold, on top of what the repeat removed.
    if (contains(*buttonClear_, point)) {
        clearButtonClickAction();
    } else {
        clearButtonLongPressGesture_ = false;
    }
    if (contains(*buttonMembers_, point)) {
        if (auto delegate = this->delegate()) delegate->buttonMembersDidClick();
    }
    // Reads lastTouch_, so the touch is let go only afterwards.
    performLastTouchAction();
    lastTouch_ = nullptr;
    buttonMembers_->setHighlighted(false);
    buttonClear_->setHighlighted(false);
}

// A cancelled touch types nothing, and with lastTouch_ empty the next touch-down has no earlier
// digit to commit.
void NumberPad::touchesCancelled(const UITouchSet&) {
    buttonMembers_->setHighlighted(false);
    buttonClear_->setHighlighted(false);
    for (const auto& key : numberButtons_) key->setHighlighted(false);
    lastTouch_ = nullptr;
}

// Looks at the digit keys only, so an earlier finger on clear or members does nothing when a
// second one lands. lastTouch_ stays set; the caller replaces or clears it.
void NumberPad::performLastTouchAction() {
    if (!lastTouch_) return;
    const CGPoint point = lastTouchLocation();
    for (const auto& key : numberButtons_) {
        key->setHighlighted(false);
        if (contains(*key, point)) numberButtonAction(*key);
    }
}

// A space goes in before the digit that opens a group: "987" and "6" give "987 6". "987 6543" has
// 7 digits without its space and (7 - 3) % 4 is 0, so "2" gives "987 6543 2"; after "987 65" the
// remainder is 2 and the digit is just appended.
std::string NumberPad::typedText(const std::string& text, const std::string& digit) {
    if (text.size() == 3) return text + " " + digit;
    if (text.size() > 3 && (String::removeWhitespace(text).size() - 3) % 4 == 0) return text + " " + digit;
    return text + digit;
}

std::string NumberPad::deletedText(const std::string& text) {
    if (text.empty()) return text;
    // "987 6" first becomes "987 ", and the next deletion drops that space together with the 7,
    // leaving "98". The size check keeps a lone space from wrapping the unsigned subtraction.
    if (text.back() == ' ') return text.substr(0, text.size() >= 2 ? text.size() - 2 : 0);
    return text.substr(0, text.size() - 1);
}

void NumberPad::numberButtonAction(const NumberPadButton& button) {
    label_->setText(typedText(label_->text(), button.currentTitle()));
}

void NumberPad::clearButtonClickAction() { label_->setText(deletedText(label_->text())); }

void NumberPad::longPressGestureRecognizerAction(UIGestureRecognizer& gesture) {
    // A press no touch is followed for any more (cancelled) ends the repeat.
    if (!lastTouch_ || !contains(*buttonClear_, lastTouchLocation())) {
        clearButtonLongPressGesture_ = false;
        return;
    }
    if (gesture.state() == UIGestureRecognizerState::Began) {
        clearButtonLongPressGesture_ = true;
        clearButtonActionLongPress();
    } else if (gesture.state() == UIGestureRecognizerState::Ended) {
        clearButtonLongPressGesture_ = false;
    }
}

// Each run deletes once and schedules the next, reading the flag first so that a run already
// scheduled does nothing once the hold has ended. "987 6543 2109" takes 11 deletions, so it is
// empty about 1 s after the first; one more run then finds no text and clears the flag.
void NumberPad::clearButtonActionLongPress() {
    if (!clearButtonLongPressGesture()) return;
    if (label_->text().empty()) {
        clearButtonLongPressGesture_ = false;
        return;
    }
    UIDevice::currentDevice().playInputClick();
    clearButtonClickAction();
    // A pending repeat must not keep a discarded pad alive.
    std::weak_ptr<NumberPad> weakSelf = selfAs<NumberPad>();
    delay(kRepeatSeconds, [weakSelf] {
        if (auto self = weakSelf.lock()) self->clearButtonActionLongPress();
    });
}
