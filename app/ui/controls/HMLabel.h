#pragma once
// The application's label: an inner margin (padding) kept around the text
// when it is measured and drawn, and six named text styles of the palette.

#include "platform/ui/UILabel.h"

#include <memory>
#include <string>

// The digits name the uifont and uicolor functions the style uses.
enum class HMLabelStyle { Style_44, Style_43, Style_33, Style_32, Style_23, Style_34 };

class HMLabel : public platform::UILabel {
public:
    HMLabel() = default;
    HMLabel(std::shared_ptr<platform::UIFont> font, std::shared_ptr<platform::UIColor> color);
    // Styled, centred text on a clear background.
    HMLabel(HMLabelStyle style, std::string text);

    void setStyle(HMLabelStyle style);

    platform::UIEdgeInsets padding;
    double paddingLeft() const { return padding.left; }
    void setPaddingLeft(double value) { padding.left = value; }
    double paddingRight() const { return padding.right; }
    void setPaddingRight(double value) { padding.right = value; }
    double paddingTop() const { return padding.top; }
    void setPaddingTop(double value) { padding.top = value; }
    double paddingBottom() const { return padding.bottom; }
    void setPaddingBottom(double value) { padding.bottom = value; }

    // Where the text is drawn: the bounds less the padding.
    platform::CGRect textDrawingRect() const override;
    // The text's rectangle within the bounds, grown by the padding.
    platform::CGRect textRectForBounds(platform::CGRect bounds, int numberOfLines) const;
    platform::CGSize sizeThatFits(platform::CGSize size) const override;
    platform::CGSize intrinsicContentSize() const override;

    std::string typeName() const override { return "HMLabel"; }
};
