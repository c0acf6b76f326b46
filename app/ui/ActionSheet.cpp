/*
 * Builds the frame of a bottom sheet in one call: it replaces the sheet's view with a dimmed one,
 * puts a panel at the bottom and fills the panel's top bar. The caller measures its content first,
 * passes the height in, and then adds the content to the returned panel at contentTop.
 */
#include "app/ui/ActionSheet.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"

using namespace platform;

namespace {
constexpr CGFloat kBarHeight = 44;
}

// Both buttons keep a copy of `finish`, and the sheet's view holds the buttons. A `finish` that
// owned the sheet would close a cycle and keep it alive, so callers capture it weakly.
ActionSheetParts makeActionSheet(UIViewController& sheet, const std::string& title, CGFloat contentHeight,
                                 std::function<void(bool done)> finish) {
    const CGRect screen = UIScreen::mainScreen().bounds();
    auto dim = std::make_shared<UIView>(screen);
    dim->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
    sheet.setView(dim);

    ActionSheetParts parts;
    parts.contentTop = kBarHeight;
    // The panel ends at the screen's bottom edge: on a 480-point screen with content of 216, it
    // starts at 480 - 44 - 216 = 220 and is 260 high.
    parts.panel = std::make_shared<UIView>(
        CGRectMake(0, screen.height() - kBarHeight - contentHeight, screen.width(), kBarHeight + contentHeight));
    parts.panel->setBackgroundColor(uicolor::color2());
    dim->addSubview(parts.panel);

    // The helper captures by reference because it is used only during this call; the tap closure
    // outlives the call and so copies `finish` and `done`.
    auto barButton = [&](const std::string& text, bool done, CGFloat x) {
        auto button = std::make_shared<UIButton>(UIButtonType::System);
        button->setTitle(text);
        button->setTitleColor(uicolor::color1());
        button->setFrame(CGRectMake(x, 0, 60, kBarHeight));
        button->addTarget(UIControlEvents::TouchUpInside, [finish, done] { finish(done); });
        parts.panel->addSubview(button);
        return button;
    };
    parts.buttonCancel = barButton(TextConstants::cancel(), false, 0);
    parts.buttonDone = barButton(TextConstants::done(), true, screen.width() - 60);

    // The title fills what the two 60-point buttons leave: on a 320-point screen it runs from 60
    // to 260, where the right button starts.
    auto label = std::make_shared<UILabel>(CGRectMake(60, 0, screen.width() - 120, kBarHeight));
    label->setText(title);
    label->setFont(uifont::font3());
    label->setTextColor(uicolor::color3());
    label->setTextAlignment(NSTextAlignment::Center);
    parts.panel->addSubview(label);
    return parts;
}
