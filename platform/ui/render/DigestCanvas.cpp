/*
 * Turns drawing calls into a running 64-bit hash. Each drawing method mixes in a tag number of its
 * own and then its arguments in a fixed order, so the kind of call, its values and the order of
 * calls all count. The mix overloads all feed the one hash_, which is not reset, so each painting
 * to be compared needs a fresh canvas. A change to a tag or to the mixing order changes the digest
 * of an unchanged screen.
 */
#include "platform/ui/render/DigestCanvas.h"

#include "platform/ui/UIImage.h"

#include <bit>

namespace platform::render {

void DigestCanvas::mix(std::uint64_t value) {
    // FNV-1a over the value's bytes.
    for (int i = 0; i < 8; ++i) {
        // Shifting takes the lowest byte first, whatever the byte order of the machine.
        hash_ ^= (value >> (i * 8)) & 0xff;
        hash_ *= 0x100000001b3ULL;
    }
}

// Hashes the exact bits, so the slightest change counts; even 0.0 and -0.0 differ here, though
// they compare equal.
void DigestCanvas::mix(double value) { mix(std::bit_cast<std::uint64_t>(value)); }

void DigestCanvas::mix(const CGRect& rect) {
    mix(rect.origin.x);
    mix(rect.origin.y);
    mix(rect.size.width);
    mix(rect.size.height);
}

void DigestCanvas::mix(const Color& color) {
    mix(color.red);
    mix(color.green);
    mix(color.blue);
    mix(color.alpha);
}

void DigestCanvas::mix(const std::string& text) {
    // The length marks where a text ends: without it "ab" followed by "c" would feed the same
    // bytes as "a" followed by "bc".
    mix(static_cast<std::uint64_t>(text.size()));
    // Read as unsigned, since a negative char would be widened and flip the upper bits of the hash
    // as well.
    for (unsigned char c : text) {
        hash_ ^= c;
        hash_ *= 0x100000001b3ULL;
    }
}

void DigestCanvas::translate(double dx, double dy) {
    tag(4);
    mix(dx);
    mix(dy);
}

void DigestCanvas::transformAbout(const CGAffineTransform& t, CGPoint center) {
    tag(5);
    for (double value : {t.a, t.b, t.c, t.d, t.tx, t.ty, center.x, center.y}) mix(value);
}

void DigestCanvas::clip(const CGRect& rect, double radius) {
    tag(6);
    mix(rect);
    mix(radius);
}

void DigestCanvas::endGroup(double alpha) {
    tag(7);
    mix(alpha);
}

void DigestCanvas::fillRect(const CGRect& rect, double radius, const Color& color) {
    tag(8);
    mix(rect);
    mix(radius);
    mix(color);
}

void DigestCanvas::strokeRect(const CGRect& rect, double radius, double width, const Color& color) {
    tag(9);
    mix(rect);
    mix(radius);
    mix(width);
    mix(color);
}

void DigestCanvas::fillEllipse(const CGRect& rect, const Color& color) {
    tag(10);
    mix(rect);
    mix(color);
}

void DigestCanvas::strokeEllipse(const CGRect& rect, double width, const Color& color) {
    tag(11);
    mix(rect);
    mix(width);
    mix(color);
}

void DigestCanvas::strokeLines(const std::vector<CGPoint>& points, double width, const Color& color) {
    tag(12);
    for (auto& point : points) {
        mix(point.x);
        mix(point.y);
    }
    mix(width);
    mix(color);
}

void DigestCanvas::fillPolygon(const std::vector<CGPoint>& points, const Color& color) {
    tag(13);
    for (auto& point : points) {
        mix(point.x);
        mix(point.y);
    }
    mix(color);
}

void DigestCanvas::drawImage(const std::shared_ptr<UIImage>& image, const CGRect& rect) {
    tag(14);
    // Pictures do not change: the object stands for its pixels.
    mix(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(image.get())));
    // Another picture may get the same address once this one is freed; size and name help to tell
    // the two apart. A null picture adds only its zero address and the rectangle.
    if (image) {
        mix(image->size().width);
        mix(image->size().height);
        mix(image->name());
    }
    mix(rect);
}

void DigestCanvas::drawText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& layout) {
    tag(15);
    for (auto& run : runs) {
        mix(run.text);
        mix(run.fontSize);
        // Bold is bit 0 and underline bit 1, so a run with both mixes in 3.
        mix(static_cast<std::uint64_t>(run.bold) | static_cast<std::uint64_t>(run.underline) << 1);
        mix(run.color);
    }
    mix(box);
    // Each field has its own bits, from 0, 8 and 16, which stay apart as long as the enum values
    // are below 256.
    mix(static_cast<std::uint64_t>(layout.alignment) | static_cast<std::uint64_t>(layout.lineBreak) << 8 |
        static_cast<std::uint64_t>(layout.topAligned) << 16);
    mix(static_cast<std::uint64_t>(static_cast<std::int64_t>(layout.maxLines)));
}

void DigestCanvas::eraseText(const std::vector<TextRun>& runs, const CGRect& box, const TextLayout& layout) {
    // This tag goes in ahead of the one drawText adds, so an erased text feeds 16, 15 and a drawn
    // one just 15.
    tag(16);
    drawText(runs, box, layout);
}

// Adds up the runs measured one by one, 0 for none. The hash is left alone: a measured width
// counts only through what is then drawn with it.
double DigestCanvas::textWidth(const std::vector<TextRun>& runs) {
    double width = 0;
    for (auto& run : runs) width += TextMeasure::sizeWithAttributes(run.text, UIFont(run.fontSize, run.bold)).width;
    return width;
}

}  // namespace platform::render
