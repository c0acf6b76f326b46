#pragma once
// What every painter gets: the canvas, the clock for what moves with time,
// and a flag a painter raises when its view moves with time (a spinner, an
// animated picture), so that the screen is painted again soon; painters
// note the pictures the bundle lacks that they showed as outlines.

#include "platform/ui/render/Canvas.h"

#include <string>
#include <vector>

namespace platform::render {

struct PaintContext {
    Canvas& canvas;
    double now = 0;
    bool animating = false;
    // The names of the missing pictures painted, in painting order.
    std::vector<std::string> missingPictures{};
};

// The platform's standard colours.
namespace colors {
inline const Color kTint = Color::rgb(0x007aff);
inline const Color kSeparator = Color::rgb(0xc8c7cc);
inline const Color kPlaceholderText = Color::rgb(0xc7c7cd);
inline const Color kBar = Color::rgb(0xf7f7f7);
inline const Color kGroupedBackground = Color::rgb(0xefeff4);
inline const Color kSelectedRow = Color::rgb(0xd9d9d9);
inline const Color kInactive = Color::rgb(0x929292);
}  // namespace colors

}  // namespace platform::render
