#pragma once
// Where TextMeasure takes its character widths from. The program installs
// the renderer's measurer of its font, so that the layout sizes texts
// (labels, buttons, chat bubbles) as the window and `snap` draw them; without
// one (the layout's tests) TextMeasure's estimate holds: a CJK character as wide as the font
// size, any other half of it.

#include "platform/ui/UIFont.h"

#include <memory>

namespace platform {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // How wide the character is in the font that draws it.
    virtual double characterWidth(char32_t c, const UIFont& font) = 0;

    // The measurer of every later measurement (null: the estimate). Main thread.
    static void install(std::shared_ptr<TextMeasurer> measurer);
    static TextMeasurer* installed();
};

}  // namespace platform
