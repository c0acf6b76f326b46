/*
 * Chooses between the platform's unbounded and bounded text measurements.
 */
#include "app/ui/StringTextSize.h"

#include "platform/ui/TextMeasure.h"

namespace String {

platform::CGSize textSize(std::string_view text, const platform::UIFont& font, platform::CGSize maxSize) {
    // Both sides must be zero; one zero side still selects the bounded measurement.
    if (maxSize.width == 0 && maxSize.height == 0) return platform::TextMeasure::sizeWithAttributes(text, font);
    return platform::TextMeasure::boundingRect(text, maxSize, font);
}

}  // namespace String
