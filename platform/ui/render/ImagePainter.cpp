/*
 * Paints a view's pictures: that of an image view, one the view supplies as already drawn, or a
 * red crossed box where a picture is missing. paintImageView chooses the picture due now and
 * passes it to paintPicture, which places it by the content mode or falls back to
 * paintMissingPicture. The fallback also records the name in the context, so a missing picture is
 * listed as well as seen. The two view painters return false when the view is not theirs to paint.
 */
#include "platform/ui/render/Painters.h"
#include "platform/ui/UIImageView.h"

#include <algorithm>
#include <cmath>

namespace platform::render {

namespace {

// Where the picture goes in the rectangle by the content mode.
CGRect placed(CGSize picture, const CGRect& rect, UIViewContentMode mode) {
    // Both must be above zero, as the aspect modes divide by them; paintPicture checks this first.
    const double w = picture.width, h = picture.height;
    auto centred = [&](double width, double height) {
        return CGRectMake(rect.midX() - width / 2, rect.midY() - height / 2, width, height);
    };
    switch (mode) {
    case UIViewContentMode::ScaleToFill: return rect;
    case UIViewContentMode::ScaleAspectFit:
    case UIViewContentMode::ScaleAspectFill: {
        const double sx = rect.width() / w, sy = rect.height() / h;
        // A 100 by 50 picture in a 200 by 200 rectangle has sx 2 and sy 4: Fit draws it 200 by
        // 100, Fill 400 by 200. The overhang of Fill is not clipped here.
        const double scale = mode == UIViewContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return centred(w * scale, h * scale);
    }
    case UIViewContentMode::Center: return centred(w, h);
    case UIViewContentMode::Top: return CGRectMake(rect.midX() - w / 2, rect.minY(), w, h);
    case UIViewContentMode::Bottom: return CGRectMake(rect.midX() - w / 2, rect.maxY() - h, w, h);
    case UIViewContentMode::Left: return CGRectMake(rect.minX(), rect.midY() - h / 2, w, h);
    case UIViewContentMode::Right: return CGRectMake(rect.maxX() - w, rect.midY() - h / 2, w, h);
    }
    // A mode without a case above fills the rectangle, like ScaleToFill.
    return rect;
}

}  // namespace

void paintPicture(PaintContext& context, const std::shared_ptr<UIImage>& image, const CGRect& rect,
                  UIViewContentMode mode) {
    // No picture at all is not a missing one: nothing is drawn or recorded.
    if (!image) return;
    const CGSize size = image->size();
    if (size.width <= 0 || size.height <= 0 || !image->bitmap()) {
        paintMissingPicture(context, rect, image->name().empty() ? "picture" : image->name());
        return;
    }
    context.canvas.drawImage(image, placed(size, rect, mode));
}

void paintMissingPicture(PaintContext& context, const CGRect& rect, const std::string& name) {
    // Comes before the recording, so a missing picture in an empty rectangle is not listed either.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    context.missingPictures.push_back(name);
    Canvas& canvas = context.canvas;
    const Color ink = Color::rgb(0xd0021b);
    canvas.save();
    canvas.clip(rect, 0);
    canvas.fillRect(rect, 0, ink.withAlpha(0.08));
    // Inset by half the line, or the clip would cut away the outer half of the frame.
    const CGRect inner = CGRectMake(rect.minX() + 0.5, rect.minY() + 0.5, rect.width() - 1, rect.height() - 1);
    canvas.strokeRect(inner, 0, 1, ink);
    canvas.strokeLines({{inner.minX(), inner.minY()}, {inner.maxX(), inner.maxY()}}, 0.5, ink.withAlpha(0.4));
    canvas.strokeLines({{inner.maxX(), inner.minY()}, {inner.minX(), inner.maxY()}}, 0.5, ink.withAlpha(0.4));
    // A third of the height, held between 6 and 11: a box 24 high gets 8, one 60 high gets 11.
    const double size = std::clamp(rect.height() / 3, 6.0, 11.0);
    TextLayout layout;
    layout.alignment = NSTextAlignment::Center;
    // As many lines as fit, broken at any character, so that a long name without spaces can still
    // be read.
    layout.maxLines = 0;
    layout.lineBreak = NSLineBreakMode::ByCharWrapping;
    canvas.drawText({TextRun{name, size, false, ink}},
                    CGRectMake(rect.minX() + 1, rect.minY() + 1, rect.width() - 2, rect.height() - 2), layout);
    canvas.restore();
}

bool paintImageView(UIView& view, PaintContext& context) {
    auto* imageView = dynamic_cast<UIImageView*>(&view);
    if (!imageView) return false;
    const CGRect bounds{{0, 0}, imageView->bounds().size};
    std::shared_ptr<UIImage> shown = imageView->image();
    // The highlighted picture stands in only if there is one; a running animation below overrides
    // either.
    if (imageView->isHighlighted() && imageView->highlightedImage()) shown = imageView->highlightedImage();
    const auto& frames = imageView->animationImages();
    if (imageView->isAnimating() && !frames.empty()) {
        // Without a duration of its own the animation runs at 30 frames a second, so 15 frames
        // take half a second.
        const double duration = imageView->animationDuration() > 0 ? imageView->animationDuration()
                                                                   : static_cast<double>(frames.size()) / 30;
        const double phase = std::fmod(context.now, duration) / duration;
        // With 4 frames over 2 seconds, a clock of 5.5 gives a phase of 0.75 and frame 3. The min
        // keeps the index on the last frame should rounding carry the product up to the frame
        // count.
        const auto index = std::min(frames.size() - 1, static_cast<std::size_t>(phase * static_cast<double>(frames.size())));
        shown = frames[index];
        context.animating = true;
    }
    if (shown) {
        paintPicture(context, shown, bounds, imageView->contentMode());
    } else if (!imageView->missingImageName().empty()) {
        paintMissingPicture(context, bounds, imageView->missingImageName());
    }
    return true;
}

// The picture is stretched over the whole bounds, with no regard to the content mode.
bool paintDrawnPicture(UIView& view, PaintContext& context) {
    auto picture = view.drawnPicture();
    if (!picture) return false;
    context.canvas.drawImage(picture, CGRect{{0, 0}, view.bounds().size});
    return true;
}

}  // namespace platform::render
