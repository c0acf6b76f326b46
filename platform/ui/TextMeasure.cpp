/*
 * Turns UTF-8 text into sizes and wrapped lines for layout. Text is decoded to code points, each
 * point gets its width from characterWidth(), and a line is as wide as the sum of its points, so
 * wrapping and sizing rest on the same numbers. boundingRect() lets wrapLines() break the text and
 * then measures the lines it keeps. The installed TextMeasurer is the one shared state: replacing
 * it can change every later width, so sizes taken before and after may differ.
 */
#include "platform/ui/TextMeasure.h"

#include "platform/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::vector<char32_t> TextMeasure::codePoints(std::string_view text) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow, -1 meaning it cannot lead. C3 A9
        // gives extra 1; the mask 0x3f >> 1 keeps the lead's low bits, 3, and (3 << 6) | 0x29
        // makes U+00E9.
        int extra = byte < 0x80 ? 0 : (byte >> 5) == 0x6 ? 1 : (byte >> 4) == 0xe ? 2 : (byte >> 3) == 0x1e ? 3 : -1;
        // A bad lead byte, or a sequence cut off by the end of the text, becomes one character of
        // its own. Stepping one byte keeps the loop moving, and the check keeps the reads below
        // inside the text.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            result.push_back(byte);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? byte : byte & (0x3f >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xc0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3f);
        }
        // Only the lead byte is used up, so a proper character that starts right behind it is
        // still decoded.
        if (!valid) {
            result.push_back(byte);
            ++i;
            continue;
        }
        result.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return result;
}

// Encodes the half-open range [from, to). An end beyond the last point is cut to it, so callers
// may pass a larger one.
std::string TextMeasure::utf8(const std::vector<char32_t>& points, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to && i < points.size(); ++i) {
        char32_t c = points[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

std::size_t TextMeasure::characterCount(std::string_view text) { return codePoints(text).size(); }

bool TextMeasure::isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x11ff) || (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3ffff);
}

namespace {

// A static inside a function is created on first use, so a measurer can be installed at any point
// of start-up. It shares ownership; the raw pointer from installed() lasts only as long as
// something still owns that measurer.
std::shared_ptr<TextMeasurer>& installedMeasurer() {
    static std::shared_ptr<TextMeasurer> measurer;
    return measurer;
}

}  // namespace

void TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) { installedMeasurer() = std::move(measurer); }

TextMeasurer* TextMeasurer::installed() { return installedMeasurer().get(); }

double TextMeasure::characterWidth(char32_t c, const UIFont& font) {
    if (auto* measurer = TextMeasurer::installed()) return measurer->characterWidth(c, font);
    // At 16 points a wide character takes 16 and any other takes 8.
    return isWide(c) ? font.pointSize() : font.pointSize() / 2;
}

namespace {

// Unlike utf8(), this does not cut the range: to must not exceed points.size().
double widthOf(const std::vector<char32_t>& points, std::size_t from, std::size_t to, const UIFont& font) {
    double width = 0;
    for (std::size_t i = from; i < to; ++i) width += TextMeasure::characterWidth(points[i], font);
    return width;
}

}  // namespace

CGSize TextMeasure::sizeWithAttributes(std::string_view text, const UIFont& font) {
    auto points = codePoints(text);
    double widest = 0;
    int lines = 1;
    std::size_t start = 0;
    // Runs one step past the last point so that the last line, which has no newline after it, is
    // measured too. "ab\n" counts as two lines, the second of width 0.
    for (std::size_t i = 0; i <= points.size(); ++i) {
        if (i == points.size() || points[i] == U'\n') {
            widest = std::max(widest, widthOf(points, start, i, font));
            if (i < points.size()) ++lines;
            start = i + 1;
        }
    }
    if (text.empty()) return {0, 0};
    return {widest, lines * font.lineHeight()};
}

// Fills each line greedily. At 8 per character and width 48, "hello world" takes "hello ",
// overflows at "w", goes back to the space and yields "hello" and "world"; the space belongs to
// neither line. Modes other than ByCharWrapping all break at spaces. Empty text gives one empty
// line.
std::vector<std::string> TextMeasure::wrapLines(std::string_view text, double width, const UIFont& font,
                                                NSLineBreakMode mode) {
    auto points = codePoints(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= points.size()) {
        std::size_t end = start;
        double used = 0;
        std::size_t lastSpace = std::string::npos;
        while (end < points.size() && points[end] != U'\n') {
            double w = characterWidth(points[end], font);
            // The first character is taken even if it is too wide; otherwise a narrow width would
            // never advance. The 1e-9 absorbs rounding in the summed widths.
            if (used + w > width + 1e-9 && end > start) break;
            if (points[end] == U' ') lastSpace = end;
            used += w;
            ++end;
        }
        bool brokeInside = end < points.size() && points[end] != U'\n';
        // A space that opens the line is no break point, since breaking there would yield an empty
        // line. A wide character may start a line itself, so the break then falls right before it.
        if (brokeInside && mode != NSLineBreakMode::ByCharWrapping && lastSpace != std::string::npos &&
            lastSpace > start && !isWide(points[end])) {
            lines.push_back(utf8(points, start, lastSpace));
            start = lastSpace + 1;
            continue;
        }
        lines.push_back(utf8(points, start, end));
        if (end == points.size()) break;
        // A newline is skipped, while a character that did not fit starts the next line.
        start = points[end] == U'\n' ? end + 1 : end;
        if (start == points.size() && points[end] == U'\n') {
            lines.emplace_back();
            break;
        }
    }
    return lines;
}

CGSize TextMeasure::boundingRect(std::string_view text, CGSize maxSize, const UIFont& font, int maxLines,
                                 NSLineBreakMode mode) {
    if (text.empty()) return {0, 0};
    auto lines = wrapLines(text, maxSize.width, font, mode);
    std::size_t count = lines.size();
    if (maxLines > 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(maxLines));
    // The lines the height holds (an unbounded height holds them all).
    const double fits = std::floor(maxSize.height / font.lineHeight() + 1e-9);
    // Compared as doubles first, so an infinite height never reaches the cast, and a negative one
    // is raised to 0 before it.
    if (fits < static_cast<double>(count)) count = static_cast<std::size_t>(std::max(0.0, fits));
    count = std::max<std::size_t>(1, count);
    double widest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto points = codePoints(lines[i]);
        // A single character wider than the limit still gets a line, so its width is cut to the
        // limit here.
        widest = std::max(widest, std::min(maxSize.width, widthOf(points, 0, points.size(), font)));
    }
    return {widest, static_cast<double>(count) * font.lineHeight()};
}

}  // namespace platform
