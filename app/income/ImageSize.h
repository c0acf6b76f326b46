#pragma once
// The size of a bundle picture, or the given size when the bundle lacks it
// (the pictures are resources outside the program).

#include "platform/ui/UIImage.h"

#include <memory>

namespace income {

inline platform::CGSize imageSize(const std::shared_ptr<platform::UIImage>& image, platform::CGSize fallback) {
    return image ? image->size() : fallback;
}

}  // namespace income
