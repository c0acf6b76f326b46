/*
 * Paints a button: its background, then picture and title side by side, and last the darkening of
 * a pressed custom button. A button placed directly in a tab bar takes a separate path, paintTab,
 * with the picture over the title and a badge. pictureOf supplies either a picture or the name of
 * a missing one, and hasOwnLook decides whether the current state needs a dimmed or darkened look
 * made for it.
 */
#include "platform/ui/render/Painters.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITabBar.h"

#include <algorithm>

namespace platform::render {

namespace {

// Moves the rectangle by half the difference of opposite insets and keeps its size: left 10 and
// right 0 move it 5 to the right, equal insets do not move it.
CGRect shifted(CGRect rect, const UIEdgeInsets& insets) {
    rect.origin.x += (insets.left - insets.right) / 2;
    rect.origin.y += (insets.top - insets.bottom) / 2;
    return rect;
}

// A state's own picture, else the normal state's (a picture missing from
// the bundle counts for the normal state only).
struct StatePicture {
    // At most one of the two is filled; with both empty the button has no picture and no
    // placeholder.
    std::shared_ptr<UIImage> image;
    std::string missingName;
};

StatePicture pictureOf(const UIButton& button, bool background) {
    const UIControlState state = button.state();
    auto image = background ? button.backgroundImageForState(state) : button.imageForState(state);
    if (image) return {image, ""};
    const std::string missing = background ? button.missingBackgroundImageName(UIControlState::Normal)
                                           : button.missingImageName(UIControlState::Normal);
    return {nullptr, missing};
}

// Tells whether the state differs from the normal one in picture, background or title colour.
// Pictures are compared as pointers, so equal pixels in two objects count as different. The normal
// state has no look of its own by this test.
bool hasOwnLook(const UIButton& button, UIControlState state) {
    return button.imageForState(state) != button.imageForState(UIControlState::Normal) ||
           button.backgroundImageForState(state) != button.backgroundImageForState(UIControlState::Normal) ||
           !sameColor(button.titleColorForState(state), button.titleColorForState(UIControlState::Normal));
}

// A tab: the picture over a small title, in the tint when selected.
void paintTab(const UIButton& button, const UITabBar& bar, PaintContext& context) {
    Canvas& canvas = context.canvas;
    const CGRect bounds{{0, 0}, button.bounds().size};
    const bool selected = button.isSelected();
    const Color tint = bar.tintColor ? Color::of(*bar.tintColor) : colors::kTint;
    const Color color = selected ? tint : colors::kInactive;
    const CGRect pictureBox = CGRectMake(bounds.midX() - 12.5, 5, 25, 25);
    auto picture = button.currentImage();
    std::string missing;
    const auto& buttons = bar.buttons();
    // Pairs the button with the item at the same place in the bar. A button not found gets the
    // size of the list, so the index is checked against the items before each use.
    const auto index = static_cast<std::size_t>(
        std::find_if(buttons.begin(), buttons.end(), [&](auto& b) { return b.get() == &button; }) - buttons.begin());
    const auto& items = bar.items();
    if (!picture && index < items.size()) missing = items[index]->missingImageName;
    if (picture) {
        paintPicture(context, picture, pictureBox, UIViewContentMode::Center);
    } else if (!missing.empty()) {
        paintMissingPicture(context, pictureBox, missing);
    }
    TextLayout layout;
    layout.alignment = NSTextAlignment::Center;
    // The title's band is 14 high and ends 3 above the lower edge.
    canvas.drawText({TextRun{button.currentTitle(), 10, false, color}},
                    CGRectMake(0, bounds.height() - 17, bounds.width(), 14), layout);
    if (index < items.size() && !items[index]->badgeValue.empty()) {
        const std::string& badge = items[index]->badgeValue;
        // Room of 5 on each side of the text, but never narrower than high: a text 7 wide gives
        // 17, raised to 18, which the radius of 9 turns into a circle; one 15 wide gives a pill of
        // 25.
        const double width = std::max(18.0, canvas.textWidth({TextRun{badge, 13, false, Color{}}}) + 10);
        const CGRect bubble = CGRectMake(bounds.midX() + 6, 2, width, 18);
        canvas.fillRect(bubble, 9, Color::rgb(0xff3b30));
        canvas.drawText({TextRun{badge, 13, false, Color::grey(1)}}, bubble, layout);
    }
}

}  // namespace

bool paintButton(UIView& view, PaintContext& context) {
    auto* button = dynamic_cast<UIButton*>(&view);
    if (!button) return false;
    // Checked first, because a tab ignores the insets and backgrounds handled below.
    if (auto bar = std::dynamic_pointer_cast<UITabBar>(button->superview())) {
        paintTab(*button, *bar, context);
        return true;
    }
    Canvas& canvas = context.canvas;
    const CGRect bounds{{0, 0}, button->bounds().size};
    const UIControlState state = button->state();
    const bool pressed = state == UIControlState::Highlighted;
    const bool disabled = state == UIControlState::Disabled;

    const StatePicture background = pictureOf(*button, true);
    if (background.image) {
        paintPicture(context, background.image, bounds, UIViewContentMode::ScaleToFill);
    } else if (!background.missingName.empty()) {
        paintMissingPicture(context, bounds, background.missingName);
    }

    const CGRect content = UIEdgeInsetsInsetRect(bounds, button->contentEdgeInsets());
    const StatePicture picture = pictureOf(*button, false);
    // Stays zero without a picture, so the sums below need no special case for a button with only
    // a title.
    CGSize pictureSize = picture.image ? picture.image->size() : CGSize{};
    if (!picture.image && !picture.missingName.empty()) {
        // A missing picture has no size to go by, so its placeholder is a square of the content
        // height, 24 at most.
        const double side = std::min(content.height(), 24.0);
        pictureSize = {side, side};
    }
    if (pictureSize.width > content.width() || pictureSize.height > content.height()) {
        // Only shrinks, and keeps the proportions: a 60 by 40 picture in a 30 by 30 content area
        // gets the smaller of 0.5 and 0.75 and is drawn 30 by 20.
        const double scale = std::min(content.width() / pictureSize.width, content.height() / pictureSize.height);
        pictureSize = {pictureSize.width * scale, pictureSize.height * scale};
    }

    auto label = button->titleLabel();
    Color color = Color::of(*button->currentTitleColor());
    // Dimming stands in for a state the button was given no look for; a state with its own picture
    // or colour is shown just as it was set.
    const bool ownLook = hasOwnLook(*button, state);
    if (disabled && !ownLook) color = color.withAlpha(color.alpha * 0.4);
    if (pressed && !ownLook && button->buttonType() == UIButtonType::System) color = color.withAlpha(color.alpha * 0.3);
    auto runs = runsOf(button->currentTitle(), button->attributedTitleForState(state), *label->font(), color);
    const bool hasTitle = !button->currentTitle().empty();
    // The title gets what the picture leaves over: in a content width of 100 beside a picture of
    // 30, a text of 90 is cut to 70. The inner maximum keeps the width from going negative.
    const double titleWidth = hasTitle ? std::min(canvas.textWidth(runs), std::max(0.0, content.width() - pictureSize.width)) : 0;

    const double total = pictureSize.width + titleWidth;
    // Picture and title are placed as one block, centred unless the label is aligned to a side: a
    // block of 60 in a content area from 0 to 100 starts at 20.
    double x = content.midX() - total / 2;
    if (label->textAlignment() == NSTextAlignment::Left) x = content.minX();
    if (label->textAlignment() == NSTextAlignment::Right) x = content.maxX() - total;
    if (pictureSize.width > 0) {
        // The insets are applied after the block is laid out, so moving the picture does not push
        // the title along.
        const CGRect box = shifted(CGRectMake(x, content.midY() - pictureSize.height / 2, pictureSize.width,
                                              pictureSize.height),
                                   button->imageEdgeInsets());
        if (picture.image) {
            canvas.drawImage(picture.image, box);
        } else {
            paintMissingPicture(context, box, picture.missingName);
        }
    }
    if (hasTitle) {
        TextLayout layout;
        layout.alignment = NSTextAlignment::Center;
        layout.maxLines = label->numberOfLines();
        layout.lineBreak = label->lineBreakMode();
        const CGRect box = shifted(CGRectMake(x + pictureSize.width, content.minY(), titleWidth, content.height()),
                                   button->titleEdgeInsets());
        // Half a point more on each side, since a box of exactly the measured width could wrap or
        // shorten the title through rounding.
        canvas.drawText(runs, CGRectMake(box.minX() - 0.5, box.minY(), box.width() + 1, box.height()), layout);
    }
    // A finger on a button without a pressed look of its own darkens it.
    if (pressed && !ownLook && button->buttonType() == UIButtonType::Custom) {
        // Painted last, so that it covers picture and title too, and with the layer's corner
        // radius so that it keeps to a rounded shape.
        canvas.fillRect(bounds, button->layer().cornerRadius, Color{0, 0, 0, 0.2});
    }
    return true;
}

}  // namespace platform::render
