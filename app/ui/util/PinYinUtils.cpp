#include "app/ui/util/PinYinUtils.h"

#include "app/ui/util/StringUtils.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Mandarin to Latin, then without tone marks.
constexpr const char* kMandarinToLatin = "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC";
// Any script to Latin, then without combining marks.
constexpr const char* kAnyToLatin = "Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC";

// Transliterators are costly to make and may not be shared between threads:
// each thread makes its own at first use.
icu::UnicodeString transliterate(std::string_view text, const char* id,
                                 std::unique_ptr<icu::Transliterator>& transliterator) {
    if (!transliterator) {
        UErrorCode status = U_ZERO_ERROR;
        transliterator.reset(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            transliterator.reset();
        }
    }
    icu::UnicodeString converted = icu::UnicodeString::fromUTF8(text);
    if (transliterator) {
        transliterator->transliterate(converted);
    }
    return converted;
}

icu::UnicodeString mandarinToLatin(std::string_view text) {
    thread_local std::unique_ptr<icu::Transliterator> transliterator;
    return transliterate(text, kMandarinToLatin, transliterator);
}

icu::UnicodeString upperCasePinyin(std::string_view text) {
    return mandarinToLatin(text).toUpper(icu::Locale::getRoot());
}

icu::UnicodeString anyToLatin(std::string_view text) {
    thread_local std::unique_ptr<icu::Transliterator> transliterator;
    return transliterate(text, kAnyToLatin, transliterator);
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

std::string toUtf8Char(UChar32 c) { return toUtf8(icu::UnicodeString(c)); }

// The unified ideographs whose pinyin does not depend on their neighbours
// (the transliterator reads four of them differently before certain others).
bool isPlainHan(UChar32 c) {
    const bool unified = (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF);
    return unified && c != U'藏' && c != U'重' && c != U'沈' && c != U'秘';
}

bool isAsciiLetter(UChar32 c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the transliterator puts a blank between two characters: after an
// ideograph or a closing or sentence mark before a letter, and after a letter
// before an ideograph or an opening bracket.
bool blankBetween(UChar32 previous, UChar32 next) {
    const bool nextIsLetter = isPlainHan(next) || isAsciiLetter(next);
    const bool previousIsLetter = isPlainHan(previous) || isAsciiLetter(previous);
    const bool previousEndsPhrase =
        isPlainHan(previous) ||
        (previous < 0x80 && std::string_view(".,:;?!)]}").find(static_cast<char>(previous)) != std::string_view::npos);
    return (previousEndsPhrase && nextIsLetter) ||
           (previousIsLetter && (isPlainHan(next) || next == '(' || next == '[' || next == '{'));
}

// The upper-case pinyin of one plain ideograph, remembered per thread: the
// transliterator costs tens of microseconds a text, a lookup nothing.
const std::string& pinyinOf(UChar32 c) {
    thread_local std::vector<std::string> known(0xA000);
    std::string& pinyin = known[static_cast<std::size_t>(c)];
    if (pinyin.empty()) {
        std::string utf8;
        upperCasePinyin(toUtf8Char(c)).toUTF8String(utf8);
        pinyin = std::move(utf8);
    }
    return pinyin;
}

// The pinyin of a text of plain ideographs and printable ASCII, put together
// from the remembered characters as the transliterator would write it; none
// for any other text, which goes through the transliterator.
std::optional<std::string> quickPinyin(std::string_view text) {
    std::string pinyin;
    pinyin.reserve(text.size() * 2);
    UChar32 previous = 0;
    int32_t offset = 0;
    const int32_t length = static_cast<int32_t>(text.size());
    while (offset < length) {
        UChar32 c;
        U8_NEXT(text.data(), offset, length, c);
        const bool printableAscii = c >= 0x20 && c < 0x7F;
        if (!printableAscii && !isPlainHan(c)) return std::nullopt;
        if (previous != 0 && blankBetween(previous, c)) pinyin += ' ';
        if (printableAscii)
            pinyin += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        else
            pinyin += pinyinOf(c);
        previous = c;
    }
    return pinyin;
}

// The first letter of a Latin word, upper-cased; "#" for an empty word.
std::string initialOf(const icu::UnicodeString& latin) {
    if (latin.isEmpty()) {
        return "#";
    }
    return toUtf8(icu::UnicodeString(u_toupper(latin.char32At(0))));
}

}  // namespace

std::string PinYinUtils::toPinyin(std::string_view text) {
    if (auto quick = quickPinyin(text)) return std::move(*quick);
    return toPinyinByTransliterator(text);
}

std::string PinYinUtils::toPinyinByTransliterator(std::string_view text) { return toUtf8(upperCasePinyin(text)); }

std::string PinYinUtils::getFirstLetter(std::string_view text) {
    const int32_t firstCharacterUnits = icu::UnicodeString::fromUTF8(String::substringTo(text, 1)).length();
    return toUtf8(icu::UnicodeString::fromUTF8(toPinyin(text)).tempSubString(0, firstCharacterUnits));
}

std::string PinYinUtils::getInitials(std::optional<std::string_view> text, bool all) {
    if (String::isNilOrEmpty(text)) {
        return "#";
    }
    const std::string latin = toUtf8(anyToLatin(*text));
    if (!all) {
        return initialOf(icu::UnicodeString::fromUTF8(latin));
    }
    std::string initials;
    for (const auto& word : String::split(latin, " ")) {
        initials += initialOf(icu::UnicodeString::fromUTF8(word));
    }
    return initials;
}

bool PinYinUtils::isSortedBefore(const std::string& a, const std::string& b) {
    auto isAscii = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (isAscii(a) && isAscii(b)) return a < b;
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) made.reset();
        return made;
    }();
    if (!collator) return a < b;
    UErrorCode status = U_ZERO_ERROR;
    return collator->compareUTF8(a, b, status) == UCOL_LESS;
}
