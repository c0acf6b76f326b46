/*
 * Counts, cuts, trims, splits and hashes texts that are held as UTF-8 bytes. characterCount, the
 * two substring functions and split with an empty separator take their byte offsets from
 * characterBoundaries, so those cuts cannot fall inside a character. removeWhitespace and trimmed
 * walk code points instead and share isWhitespaceOrNewline. The only state kept between calls is
 * one break iterator for each thread.
 */
#include "app/ui/util/StringUtils.h"

#include "platform/foundation/Digest.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// Byte offsets of the character boundaries of the text, 0 and its size included.
std::vector<std::size_t> characterBoundaries(std::string_view text) {
    // A break iterator is costly to make and may not be shared between threads.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // The initialiser runs once per thread, so a failure is kept as null and not tried again
        // in that thread.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();

    // With 0 always present, n characters give n + 1 entries, and the empty text gives just {0}.
    std::vector<std::size_t> boundaries{0};
    if (text.empty()) {
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Opens the text's own bytes as UTF-8, which makes the iterator's positions byte offsets that
    // fit substr directly.
    icu::LocalUTextPointer utext(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    if (iterator && U_SUCCESS(status)) {
        // The iterator may still point at an earlier call's text, so it must be given the new one
        // before next().
        iterator->setText(utext.getAlias(), status);
    }
    if (!iterator || U_FAILURE(status)) {
        boundaries.push_back(text.size());  // without character data the whole text is one piece
        return boundaries;
    }
    // The first value is the end of the first character: "药e" takes 3 + 1 bytes and yields {0, 3,
    // 4}.
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        boundaries.push_back(static_cast<std::size_t>(at));
    }
    return boundaries;
}

// The platform's white-space-and-newline set: space separators, line and
// paragraph separators, U+0009...U+000D and U+0085.
bool isWhitespaceOrNewline(UChar32 c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85) {
        return true;
    }
    const auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

}  // namespace

namespace String {

std::string md5(std::string_view text) { return platform::md5Hex(text); }

std::uint32_t byteLength(std::string_view text) {
    constexpr std::size_t largest = std::numeric_limits<std::uint32_t>::max();
    // Without the limit the cast would wrap, and a text of 4,294,967,296 bytes would count as 0.
    return static_cast<std::uint32_t>(std::min(text.size(), largest));
}

std::size_t characterCount(std::string_view text) { return characterBoundaries(text).size() - 1; }

std::string removeWhitespace(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    // U8_NEXT works with 32-bit positions; any bytes beyond that range are appended unexamined
    // after the loop.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t at = 0;
    while (at < length) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(text.data(), at, length, c);
        // Bytes that are not UTF-8 (c < 0) are kept as they stand.
        if (c < 0 || !isWhitespaceOrNewline(c)) {
            kept.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
        }
    }
    kept.append(text.substr(static_cast<std::size_t>(length)));
    return kept;
}

std::string trimmed(std::string_view text) {
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t begin = 0;
    while (begin < length) {
        int32_t at = begin;
        UChar32 c = 0;
        U8_NEXT(text.data(), at, length, c);
        // A malformed byte counts as content and ends the trimming on this side.
        if (c < 0 || !isWhitespaceOrNewline(c)) break;
        begin = at;
    }
    int32_t end = length;
    // In a text of white space alone, begin has already reached length, so this loop is skipped
    // and the result is empty.
    while (end > begin) {
        int32_t at = end;
        UChar32 c = 0;
        U8_PREV(text.data(), begin, at, c);
        if (c < 0 || !isWhitespaceOrNewline(c)) break;
        end = at;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

bool isNilOrEmpty(std::optional<std::string_view> text) { return !text || text->empty(); }

std::string substringFrom(std::string_view text, std::int64_t n) {
    const auto boundaries = characterBoundaries(text);
    // For a text of 3 characters there are 4 boundaries: n = 3 gives the empty text, n = 4 the
    // whole text.
    if (n < 0 || static_cast<std::uint64_t>(n) >= boundaries.size()) {
        return std::string(text);
    }
    return std::string(text.substr(boundaries[static_cast<std::size_t>(n)]));
}

std::string substringTo(std::string_view text, std::int64_t n) {
    const auto boundaries = characterBoundaries(text);
    if (n < 0 || static_cast<std::uint64_t>(n) >= boundaries.size()) {
        return std::string(text);
    }
    return std::string(text.substr(0, boundaries[static_cast<std::size_t>(n)]));
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // This case must come first: find would match an empty separator at start without advancing,
    // and the loop below would never end.
    if (separator.empty()) {
        const auto boundaries = characterBoundaries(text);
        for (std::size_t i = 1; i < boundaries.size(); ++i) {
            pieces.emplace_back(text.substr(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
        }
        return pieces;
    }
    std::size_t start = 0;
    // Matches are taken from the left without overlap: "a,,b" split at "," gives "a", "" and "b".
    for (std::size_t found = text.find(separator); found != std::string_view::npos;
         found = text.find(separator, start)) {
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    // The rest is added even when empty, so a non-empty separator always yields at least one
    // piece.
    pieces.emplace_back(text.substr(start));
    return pieces;
}

}  // namespace String
