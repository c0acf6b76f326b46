#pragma once
// Pinyin of Chinese texts, for sorting, grouping and searching drugs and members.

#include <optional>
#include <string>
#include <string_view>

class PinYinUtils {
public:
    PinYinUtils() = delete;

    // Upper-case pinyin without tone marks, syllables separated by single
    // spaces; Latin letters and digits pass through upper-cased. Texts of
    // Chinese characters and ASCII are put together from each character's
    // remembered pinyin (microseconds for a drug name), with the blanks the
    // transliterator would write; other texts go through the transliterator.
    static std::string toPinyin(std::string_view text);
    // The same, always through the transliterator (the reference of toPinyin).
    static std::string toPinyinByTransliterator(std::string_view text);

    // The start of toPinyin() as long (in UTF-16 units) as the text's first
    // character: the first letter of a Chinese character's pinyin, or a
    // leading letter or digit itself. Empty for the empty text.
    static std::string getFirstLetter(std::string_view text);

    // The index letter of the text in Latin script, upper-cased; with `all`
    // the initials of all its space-separated words, "#" for each empty word.
    // No text, the empty text or one without a Latin form gives "#".
    static std::string getInitials(std::optional<std::string_view> text, bool all);

    // The order of sort keys made by toPinyin: two ASCII keys byte by byte
    // (a prefix first), others by the root Unicode collation.
    static bool isSortedBefore(const std::string& a, const std::string& b);
};
