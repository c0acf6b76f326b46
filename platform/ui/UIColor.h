#pragma once
// A colour as red, green, blue and alpha, each from 0 to 1.

#include <memory>
#include <string>

namespace platform {

class UIColor {
public:
    UIColor(double red, double green, double blue, double alpha)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    static std::shared_ptr<UIColor> colorWithRed(double red, double green, double blue, double alpha);
    static std::shared_ptr<UIColor> colorWithWhite(double white, double alpha);
    // "#2ac4fb" or "2ac4fb"; an unreadable text gives clear.
    static std::shared_ptr<UIColor> colorWithHexString(const std::string& hex, double alpha = 1);
    static std::shared_ptr<UIColor> clearColor();
    static std::shared_ptr<UIColor> blackColor();
    static std::shared_ptr<UIColor> whiteColor();
    static std::shared_ptr<UIColor> grayColor();
    static std::shared_ptr<UIColor> lightGrayColor();
    static std::shared_ptr<UIColor> darkGrayColor();
    static std::shared_ptr<UIColor> redColor();
    static std::shared_ptr<UIColor> greenColor();
    static std::shared_ptr<UIColor> blueColor();

    std::shared_ptr<UIColor> colorWithAlphaComponent(double alpha) const;

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // "#rrggbb", with "@alpha" appended when not opaque.
    std::string description() const;

    bool operator==(const UIColor& other) const;

private:
    double red_, green_, blue_, alpha_;
};

// Equality of two optional colours: both absent, or both present and equal.
bool sameColor(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b);

}  // namespace platform
