#pragma once
// The index letter of a name for the contact lists.

#include <optional>
#include <string>

class KCPinyinHelper {
public:
    // One character for the first character of the text: the upper-case
    // initial of the pinyin of a CJK ideograph (U+4E00 to U+9FA6), a Latin
    // letter upper-cased, "#" for anything else; none for an empty text.
    static std::optional<std::string> quickConvert(const std::string& text);
};
