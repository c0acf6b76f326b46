#pragma once
// Small tools of the messaging screens: the expression table of the emoji
// keyboard, a one-colour image and a picture fitted into a size.

#include "platform/ui/UIColor.h"
#include "platform/ui/UIImage.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CommonTools {
public:
    static constexpr int kExpressionCount = 171;

    // The expression of index 0 to 170 as Unicode emoji; empty outside.
    static std::string getExpressionStrById(int index);
    // A 1 x 1 point image of the colour.
    static std::shared_ptr<platform::UIImage> createImageWithColor(const platform::UIColor& color);

    // The picture drawn aspect-fit and centred into a new picture of exactly
    // that size (scale 1, transparent around it); none for a picture without pixels.
    static std::shared_ptr<platform::UIImage> compressImage(const platform::UIImage& image, platform::CGSize size);

    // A link of a text message: where it stands (bytes) and its address.
    struct Link {
        std::size_t offset;
        std::size_t length;
        std::string url;
    };
    // The http and https links of a text, in text order. A link runs from its
    // scheme to the first blank, control or non-ASCII character, less the
    // closing punctuation of a sentence; no other scheme is offered.
    static std::vector<Link> linksInText(std::string_view text);
};
