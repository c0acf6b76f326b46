/*
 * Helpers shared by the chat screens: lenient reading of property-list dictionaries, file paths in
 * the caches directory, and dark text boxes laid over a view. Both kinds of box come from
 * textBox(). showTextHUD() removes its box by a timer, while a ProgressHUD shows its box until
 * hide() is called or its last owner lets go.
 */
#include "messaging/chat/ChatSupport.h"

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"

#include <filesystem>

namespace chat {

// Integers come back as decimal text, so 42 gives "42". A missing key and a value of any other
// type both give an empty string; hasKey() tells those apart.
std::string textOf(const platform::PlistValue::Dictionary& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return {};
    if (auto text = it->second.string()) return *text;
    if (auto integer = it->second.integer()) return std::to_string(*integer);
    return {};
}

bool hasKey(const platform::PlistValue::Dictionary& dictionary, const std::string& key) {
    return dictionary.contains(key);
}

std::shared_ptr<platform::UIColor> grey(double level) {
    return platform::UIColor::colorWithRed(level, level, level, 1);
}

std::shared_ptr<platform::UIImageView> imageViewWithFrame(platform::CGRect frame) {
    auto view = std::make_shared<platform::UIImageView>();
    view->setFrame(frame);
    return view;
}

// The name is the time to the millisecond, so two calls within one millisecond give the same path.
// The suffix is added as it is and must bring its own dot.
std::string cachesFileNamedNow(const std::string& suffix) {
    const platform::NSDateFormatter formatter("yyyyMMddHHmmssSSS");
    return (platform::Paths::cachesDirectory() / (formatter.stringFromDate(platform::NSDate::date()) + suffix))
        .string();
}

// Keeps only the file name, so a path stored under an earlier caches directory works again after
// the app's container has moved.
std::string rebasedToCaches(const std::string& path) {
    return (platform::Paths::cachesDirectory() / std::filesystem::path(path).filename()).string();
}

namespace {

constexpr double kMargin = 10;

// A dark box with the text, centred on the view (or below its centre).
std::shared_ptr<platform::UIView> textBox(const std::shared_ptr<platform::UIView>& view, const std::string& text,
                                          double extraHeight, TextHUDStyle style = {}) {
    auto label = std::make_shared<platform::UILabel>();
    label->setText(text);
    label->setTextColor(platform::UIColor::whiteColor());
    label->setFont(platform::UIFont::systemFontOfSize(style.fontSize));
    label->setTextAlignment(platform::NSTextAlignment::Center);
    // Needs the text and font set first, as the box is sized from the result. A 100 by 20 label
    // with 30 extra gives a box of 120 by 70 with the text at y = 40, below the room for a
    // spinner.
    label->sizeToFit();
    const auto size = label->frame().size;
    const double width = size.width + 2 * kMargin;
    const double height = size.height + 2 * kMargin + extraHeight;
    const auto bounds = view->bounds();
    auto box = std::make_shared<platform::UIView>(
        platform::CGRect{(bounds.width() - width) / 2, (bounds.height() - height) / 2 + style.belowCentre, width, height});
    box->setBackgroundColor(platform::UIColor::colorWithWhite(0, 0.8));
    label->setFrame({kMargin, kMargin + extraHeight, size.width, size.height});
    box->addSubview(label);
    return box;
}

}  // namespace

void showTextHUD(const std::shared_ptr<platform::UIView>& view, const std::string& text, double seconds,
                 TextHUDStyle style) {
    if (!view) return;
    auto box = textBox(view, text, 0, style);
    // Touches pass through to the view below while the text is shown.
    box->setUserInteractionEnabled(false);
    view->addSubview(box);
    // The timer does not keep the box alive if its view goes first.
    std::weak_ptr<platform::UIView> weak = box;
    platform::MainLoop::shared().postAfter(seconds, [weak] {
        if (auto shown = weak.lock()) shown->removeFromSuperview();
    });
}

// Never returns null: without a view the HUD is just empty. The caller has to keep the result,
// because the destructor takes the box away.
std::shared_ptr<ProgressHUD> ProgressHUD::show(const std::shared_ptr<platform::UIView>& view, const std::string& text,
                                               bool spinner) {
    auto hud = std::shared_ptr<ProgressHUD>(new ProgressHUD());
    if (!view) return hud;
    if (!spinner) {
        hud->box_ = textBox(view, text, 0);
        view->addSubview(hud->box_);
        return hud;
    }
    hud->box_ = textBox(view, text, 30);
    auto indicator =
        std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::WhiteLarge);
    // Half the box less 12 centres the 24-wide spinner; it ends at y = 34, above the text at 40.
    indicator->setFrame({hud->box_->frame().width() / 2 - 12, kMargin, 24, 24});
    indicator->startAnimating();
    hud->box_->addSubview(indicator);
    view->addSubview(hud->box_);
    return hud;
}

ProgressHUD::~ProgressHUD() { hide(); }

// May be called repeatedly: the box is released the first time, and later calls, the destructor's
// included, find nothing to do.
void ProgressHUD::hide() {
    if (box_) box_->removeFromSuperview();
    box_.reset();
}

}  // namespace chat
