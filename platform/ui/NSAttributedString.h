#pragma once
// Text with attributes over ranges of its characters: font, foreground
// colour, underline and line-break mode. Labels, buttons and field
// placeholders take it; the plain text is what the screen shows.

#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Attributes left empty are not set (adding them changes nothing).
struct NSTextAttributes {
    std::shared_ptr<UIFont> font;
    std::shared_ptr<UIColor> foregroundColor;
    std::optional<bool> underline;
    std::optional<NSLineBreakMode> lineBreakMode;
};

class NSAttributedString {
public:
    struct Run {
        NSRange range;
        NSTextAttributes attributes;
    };

    explicit NSAttributedString(std::string text = "", const NSTextAttributes& attributes = {});

    const std::string& string() const { return text_; }
    std::size_t length() const { return length_; }
    // Sets the given attributes over the range (cut to the text).
    void addAttributes(const NSTextAttributes& attributes, NSRange range);
    NSTextAttributes attributesAtIndex(std::size_t index) const;
    // Runs of equal attributes covering the whole text, in order.
    const std::vector<Run>& runs() const { return runs_; }
    // Size on one line, each character measured in the font of its run
    // (the fallback where a run has none).
    CGSize size(const UIFont& fallback) const;

private:
    std::string text_;
    std::size_t length_;
    std::vector<Run> runs_;
};

}  // namespace platform
