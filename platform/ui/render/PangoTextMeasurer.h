#pragma once
// The layout's text measurer of the renderer: a character is as wide as
// Pango draws it in the renderer's font (its advance, kerning aside, which
// only narrows a line). Widths are measured once per character, weight and
// size. install() makes it the layout's measurer.

#include "platform/ui/TextMeasurer.h"

#include <pango/pango.h>

#include <cstdint>
#include <unordered_map>

namespace platform::render {

class PangoTextMeasurer : public TextMeasurer {
public:
    PangoTextMeasurer();
    ~PangoTextMeasurer() override;
    PangoTextMeasurer(const PangoTextMeasurer&) = delete;
    PangoTextMeasurer& operator=(const PangoTextMeasurer&) = delete;

    double characterWidth(char32_t c, const UIFont& font) override;

    static void install();

private:
    PangoContext* pango_;
    // Widths by size, weight and character.
    std::unordered_map<std::uint64_t, double> widths_;
};

}  // namespace platform::render
