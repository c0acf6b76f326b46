/*
 * Reduces a name to its index letter by its first code point: a Latin letter is settled here, an
 * ideograph goes to the pinyin lookup, and the rest becomes "#".
 */
#include "messaging/KCPinyinHelper.h"

#include "app/ui/util/PinYinUtils.h"
#include "platform/ui/TextMeasure.h"

std::optional<std::string> KCPinyinHelper::quickConvert(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char32_t first = platform::TextMeasure::codePoints(text).front();
    // Clearing bit 0x20 upper-cases an ASCII letter: 'b' (0x62) becomes 'B' (0x42).
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))
        return std::string(1, static_cast<char>(first & ~0x20u));
    if (first >= 0x4E00 && first <= 0x9FA6) {
        const std::string initial = PinYinUtils::getFirstLetter(text);
        if (initial.size() == 1 && initial[0] >= 'A' && initial[0] <= 'Z') return initial;
    }
    return "#";
}
