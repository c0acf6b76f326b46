#include "app/ui/util/PinYinUtils.h"

#include "app/ui/util/StringUtils.h"

#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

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

// The first letter of a Latin word, upper-cased; "#" for an empty word.
std::string initialOf(const icu::UnicodeString& latin) {
    if (latin.isEmpty()) {
        return "#";
    }
    return toUtf8(icu::UnicodeString(u_toupper(latin.char32At(0))));
}

}  // namespace

std::string PinYinUtils::toPinyin(std::string_view text) { return toUtf8(upperCasePinyin(text)); }

std::string PinYinUtils::getFirstLetter(std::string_view text) {
    const int32_t firstCharacterUnits = icu::UnicodeString::fromUTF8(String::substringTo(text, 1)).length();
    return toUtf8(upperCasePinyin(text).tempSubString(0, firstCharacterUnits));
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
