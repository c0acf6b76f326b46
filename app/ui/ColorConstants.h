#pragma once
// The application's palette. Colours are reachable two ways: the uicolor
// functions make a new colour on every call (numbered ones with an alpha
// variant); the ColorConstants are shared objects made once, at first use.
// Both parse their literal with colorWithHexString.

#include "platform/ui/UIColor.h"

#include <memory>
#include <string_view>

class ColorConstants {
public:
    ColorConstants() = delete;

    using Color = std::shared_ptr<platform::UIColor>;

    // "#rrggbb" or "rrggbb", any case, blanks around it ignored. A text that
    // is not six characters long after dropping one "#" gives grey; a pair
    // that is not hexadecimal reads as far as its digits go (0 when none).
    static Color colorWithHexString(std::string_view hex);

    static const Color& color1();            // "#2ac4fb", the application blue
    static const Color& color2();            // "#ffffff"
    static const Color& color3();            // "#101010", main text
    static const Color& color4();            // "#9b9b9b", secondary text
    static const Color& color5();            // "#dee5ea", tag borders
    static const Color& color7();            // "#ebebeb", pressed white buttons
    static const Color& colorBg();           // "#f5f5f5", screen background
    static const Color& colorBlueDefault();  // "#2ac4fb"
    static const Color& colorBluePress();    // "#26adde"
    static const Color& colorDark();         // "#242a3a"
    static const Color& colorMeasure1();     // "#f4c6c9"
    static const Color& colorMeasure2();     // "#d9bada"
    static const Color& colorMeasure3();     // "#e3e4e8"
    static const Color& colorMeasure4();     // "#f6f8fa"
};

// The palette as colour operations: a new object on every call.
namespace uicolor {

using Color = std::shared_ptr<platform::UIColor>;

Color colorWithHexString(std::string_view hex);

Color color1();
Color color2();
Color color3();
Color color4();
Color color5();
Color color6();  // "#bbbebf", the line under a field that is not being edited
Color color7();
Color color1(double alpha);
Color color2(double alpha);
Color color3(double alpha);
Color color4(double alpha);
Color color5(double alpha);
Color color6(double alpha);
Color color7(double alpha);
Color colorBg();
Color colorBlueDefault();
Color colorBluePress();

}  // namespace uicolor
