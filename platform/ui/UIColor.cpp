/*
 * Makes colours, writes them as text and compares them. The factories end in colorWithRed, which
 * returns a new object each time, so two colours must be compared by value with operator== or
 * sameColor, not by pointer. Components are stored as given, with no clamping to the range from 0
 * to 1.
 */
#include "platform/ui/UIColor.h"

#include <cmath>
#include <cstdio>

namespace platform {

std::shared_ptr<UIColor> UIColor::colorWithRed(double red, double green, double blue, double alpha) {
    return std::make_shared<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithWhite(double white, double alpha) {
    return colorWithRed(white, white, white, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithHexString(const std::string& hex, double alpha) {
    std::string digits = (!hex.empty() && hex[0] == '#') ? hex.substr(1) : hex;
    // Short forms such as "#fff" are not read. The clear colour returned for bad input ignores the
    // alpha argument.
    if (digits.size() != 6) return clearColor();
    unsigned value = 0;
    for (char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return clearColor();
        // Each digit shifts the value four bits left, so six digits fill 24 bits and cannot
        // overflow. "#2ac4fb" becomes 0x2ac4fb, which splits into 42, 196 and 251.
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return colorWithRed(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0, alpha);
}

std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithRed(0, 0, 0, 0); }
std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithRed(0, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithRed(1, 1, 1, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite(0.5, 1); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite(2.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite(1.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed(0, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed(0, 0, 1, 1); }

std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(double alpha) const {
    return colorWithRed(red_, green_, blue_, alpha);
}

// Components are rounded to the nearest byte, halves upwards: 0.5 gives 127.5, then 128, so
// grayColor reads "#808080". Alpha keeps two significant digits, and clearColor reads "#000000@0".
std::string UIColor::description() const {
    auto byte = [](double v) { return static_cast<int>(std::lround(v * 255)); };
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(red_), byte(green_), byte(blue_));
    std::string result = text;
    if (alpha_ < 1) {
        std::snprintf(text, sizeof text, "@%.2g", alpha_);
        result += text;
    }
    return result;
}

bool UIColor::operator==(const UIColor& other) const {
    // Colours made from 8-bit components compare equal however they were made.
    auto near = [](double a, double b) { return std::fabs(a - b) < 0.5 / 255; };
    return near(red_, other.red_) && near(green_, other.green_) && near(blue_, other.blue_) &&
           near(alpha_, other.alpha_);
}

// An absent colour is not the same as a clear one.
bool sameColor(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

}  // namespace platform
