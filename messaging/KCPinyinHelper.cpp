#include "messaging/KCPinyinHelper.h"

#include "app/ui/util/PinYinUtils.h"

namespace {

// The first code point of UTF-8 text; 0 for broken text.
char32_t firstCodePoint(const std::string& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    auto next = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) & 0x3F : 0; };
    if (lead < 0x80) return lead;
    if ((lead & 0xE0) == 0xC0) return ((lead & 0x1F) << 6) | next(1);
    if ((lead & 0xF0) == 0xE0) return ((lead & 0x0F) << 12) | (next(1) << 6) | next(2);
    return 0;
}

}  // namespace

std::optional<std::string> KCPinyinHelper::quickConvert(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char32_t first = firstCodePoint(text);
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))
        return std::string(1, static_cast<char>(first & ~0x20u));
    if (first >= 0x4E00 && first <= 0x9FA6) {
        const std::string initial = PinYinUtils::getFirstLetter(text);
        if (initial.size() == 1 && initial[0] >= 'A' && initial[0] <= 'Z') return initial;
    }
    return "#";
}
