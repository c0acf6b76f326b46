#pragma once
// Replaces the private-use (Softbank) emoji codes of the expression table by
// their Unicode emoji. Other text, other private-use characters and broken
// UTF-8 pass unchanged.

#include <optional>
#include <string>
#include <string_view>

class EmojiConvertor {
public:
    static EmojiConvertor& sharedInstance();

    std::string convertEmojiSoftbankToUnicode(std::string_view text) const;
    // No text stays no text.
    std::optional<std::string> convertEmojiSoftbankToUnicode(const std::optional<std::string>& text) const;

private:
    EmojiConvertor() = default;
};
