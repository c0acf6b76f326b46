#pragma once
// The size a text needs in a font, on the view layer's text measurement.

#include "platform/ui/Geometry.h"
#include "platform/ui/UIFont.h"

#include <string_view>

namespace String {

// With a zero maxSize the text is not wrapped (only its own line breaks start
// new lines); otherwise it wraps within maxSize.width, at most maxSize.height high.
platform::CGSize textSize(std::string_view text, const platform::UIFont& font, platform::CGSize maxSize);

}  // namespace String
