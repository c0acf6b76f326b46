/*
 * Turns hexadecimal colour texts into colour objects and serves the palette built from them.
 * colorWithHexString trims and checks the text, then scanHexPair reads each channel. The palette
 * literals feed two sets of accessors: the ColorConstants methods parse once and keep the object,
 * while the uicolor functions parse again on each call. The sets differ: color6 exists only in
 * uicolor, colorDark and the colorMeasure colours only in ColorConstants.
 */
#include "app/ui/ColorConstants.h"

#include "platform/ui/TextMeasure.h"

#include <string>
#include <vector>

namespace {

// Covers Unicode spaces as well as the ASCII ones, such as the no-break space 0xA0 and the
// ideographic space 0x3000. The range ends at 0x200A, so the zero-width space 0x200B counts as an
// ordinary character.
bool isBlankOrLineBreak(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Returns -1 for anything but a digit, as 0 is a valid value.
int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    return -1;
}

// Reads a pair the way a string scanner reads a hexadecimal integer: blanks
// skipped, then the longest run of digits; nothing readable gives 0.
unsigned scanHexPair(char32_t first, char32_t second) {
    const char32_t pair[2] = {first, second};
    std::size_t i = 0;
    while (i < 2 && isBlankOrLineBreak(pair[i])) ++i;
    unsigned value = 0;
    for (; i < 2; ++i) {
        const int digit = hexDigit(pair[i]);
        // Stops at the first bad character and keeps what was read: "2a" gives 2 * 16 + 10 = 42,
        // "4g" gives 4, "g4" gives 0. Two digits reach at most 255, so a channel stays within 0 to
        // 1.
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

}  // namespace

ColorConstants::Color ColorConstants::colorWithHexString(std::string_view hex) {
    // Works on code points, not bytes, so that the length check counts characters and a multi-byte
    // blank is trimmed as one.
    std::vector<char32_t> chars = platform::TextMeasure::codePoints(hex);
    std::size_t begin = 0;
    std::size_t end = chars.size();
    while (begin < end && isBlankOrLineBreak(chars[begin])) ++begin;
    while (end > begin && isBlankOrLineBreak(chars[end - 1])) --end;
    // Drops a single "#", and only after the trimming. "##2ac4fb" keeps seven characters and so
    // turns grey, as does "# 2ac4fb", whose inner blank stays.
    if (begin < end && chars[begin] == U'#') ++begin;
    // This check also protects the indexing below, where the last pair reads offsets 4 and 5.
    if (end - begin != 6) return platform::UIColor::grayColor();
    // Dividing by 255.0 keeps the fraction that integer division would lose. "#2ac4fb" gives 42,
    // 196 and 251, so about 0.165, 0.769 and 0.984.
    const auto channel = [&](std::size_t at) { return scanHexPair(chars[begin + at], chars[begin + at + 1]) / 255.0; };
    return platform::UIColor::colorWithRed(channel(0), channel(2), channel(4), 1);
}

namespace {

// Each literal of the palette, written once for both ways of reaching it.
namespace literal {
constexpr std::string_view color1 = "#2ac4fb";
constexpr std::string_view color2 = "#ffffff";
constexpr std::string_view color3 = "#101010";
constexpr std::string_view color4 = "#9b9b9b";
constexpr std::string_view color5 = "#dee5ea";
constexpr std::string_view color6 = "#bbbebf";
constexpr std::string_view color7 = "#ebebeb";
constexpr std::string_view colorBg = "#f5f5f5";
// Equal to color1 but a separate entry: changing one leaves the other as it is.
constexpr std::string_view colorBlueDefault = "#2ac4fb";
constexpr std::string_view colorBluePress = "#26adde";
constexpr std::string_view colorDark = "#242a3a";
constexpr std::string_view colorMeasure1 = "#f4c6c9";
constexpr std::string_view colorMeasure2 = "#d9bada";
constexpr std::string_view colorMeasure3 = "#e3e4e8";
constexpr std::string_view colorMeasure4 = "#f6f8fa";
}  // namespace literal

}  // namespace

// The one name picks both the method and its literal, so the two must be spelled alike. The local
// static is built at first use, and its initialisation is thread-safe. Callers get a reference to
// the shared pointer, so they all see the same colour object.
#define VELTRONA_SHARED_COLOR(name)                                   \
    const ColorConstants::Color& ColorConstants::name() {             \
        static const Color color = colorWithHexString(literal::name); \
        return color;                                                 \
    }

// A new shared colour needs its literal, its declaration in the class and a line here.
VELTRONA_SHARED_COLOR(color1)
VELTRONA_SHARED_COLOR(color2)
VELTRONA_SHARED_COLOR(color3)
VELTRONA_SHARED_COLOR(color4)
VELTRONA_SHARED_COLOR(color5)
VELTRONA_SHARED_COLOR(color7)
VELTRONA_SHARED_COLOR(colorBg)
VELTRONA_SHARED_COLOR(colorBlueDefault)
VELTRONA_SHARED_COLOR(colorBluePress)
VELTRONA_SHARED_COLOR(colorDark)
VELTRONA_SHARED_COLOR(colorMeasure1)
VELTRONA_SHARED_COLOR(colorMeasure2)
VELTRONA_SHARED_COLOR(colorMeasure3)
VELTRONA_SHARED_COLOR(colorMeasure4)

#undef VELTRONA_SHARED_COLOR

namespace uicolor {

Color colorWithHexString(std::string_view hex) { return ColorConstants::colorWithHexString(hex); }

Color color1() { return colorWithHexString(literal::color1); }
Color color2() { return colorWithHexString(literal::color2); }
Color color3() { return colorWithHexString(literal::color3); }
Color color4() { return colorWithHexString(literal::color4); }
Color color5() { return colorWithHexString(literal::color5); }
Color color6() { return colorWithHexString(literal::color6); }
Color color7() { return colorWithHexString(literal::color7); }
// The alpha variants start from the opaque colour and replace only its alpha, so the literal stays
// the single source of the other channels.
Color color1(double alpha) { return color1()->colorWithAlphaComponent(alpha); }
Color color2(double alpha) { return color2()->colorWithAlphaComponent(alpha); }
Color color3(double alpha) { return color3()->colorWithAlphaComponent(alpha); }
Color color4(double alpha) { return color4()->colorWithAlphaComponent(alpha); }
Color color5(double alpha) { return color5()->colorWithAlphaComponent(alpha); }
Color color6(double alpha) { return color6()->colorWithAlphaComponent(alpha); }
Color color7(double alpha) { return color7()->colorWithAlphaComponent(alpha); }
Color colorBg() { return colorWithHexString(literal::colorBg); }
Color colorBlueDefault() { return colorWithHexString(literal::colorBlueDefault); }
Color colorBluePress() { return colorWithHexString(literal::colorBluePress); }

}  // namespace uicolor
