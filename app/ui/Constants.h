#pragma once
// Screen metrics in points. The main screen's bounds are read at the first use
// of any metric and kept for the life of the process (later size or
// orientation changes are not followed).
// One-colour images for button backgrounds come from
// platform::UIImage::imageWithColor.

#include "platform/ui/Geometry.h"

class Constants {
public:
    Constants() = delete;

    static double SCREEN_WIDTH();
    static double MAIN_SCREEN_WIDTH();
    static double SCREEN_HEIGHT();
    // The height under the status and navigation bars (64 points).
    static double CONTENT_HEIGHT();
    static platform::CGRect SCREEN_BOUNDS();
    static platform::CGSize SCREEN_SIZE();
    // The 3.5-inch phone screen (320 by 480).
    static bool IS_SMALL_SCREEN();

    // The rules behind the metrics, for any screen size.
    static double contentHeight(double screenHeight) { return screenHeight - 64; }
    static bool isSmallScreen(double width, double height) { return width == 320 && height == 480; }
};
