/*
 * Checks the string helpers on UTF-8 text, table by table. Positions and counts are in characters
 * as a reader sees them, so an accent, a line break pair or a flag is not cut apart; only
 * byteLength counts bytes. Input that is out of range or not valid UTF-8 is passed through rather
 * than rejected.
 */
#include "app/ui/util/StringUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(StringMd5, KnownDigests) {
    struct Case {
        std::string text, digest;
    };
    const std::vector<Case> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"药店", "629960fd5be0da61c93085f92578ae1d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::md5(c.text), c.digest) << c.text;
    }
}

TEST(StringMd5, AlwaysThirtyTwoLowerCaseHexDigits) {
    // MD5 works on blocks of 64 bytes, so the text of 1000 bytes covers input that spans many of
    // them.
    for (const std::string& text :
         std::vector<std::string>{"", "27935184", "Veltrona 药店会员\n", std::string(1000, 'x')}) {
        const auto digest = String::md5(text);
        ASSERT_EQ(digest.size(), 32u) << text;
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    }
}

TEST(StringByteLength, CountsUtf8Bytes) {
    EXPECT_EQ(String::byteLength("药店"), 6u);
    EXPECT_EQ(String::byteLength("13"), 2u);
    EXPECT_EQ(String::byteLength(""), 0u);
}

TEST(StringCharacterCount, CountsWhatTheUserSees) {
    struct Case {
        std::string text;
        std::size_t count;
    };
    // The last three rows hold several code points each but count as one character.
    const std::vector<Case> cases = {
        {"", 0},
        {"abc", 3},
        {"药店会员", 4},
        {"e\u0301", 1},               // letter and combining accent
        {"\r\n", 1},                  // a line break of two bytes
        {"\U0001F1E8\U0001F1F3", 1},  // a flag of two regional indicators
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::characterCount(c.text), c.count) << c.text;
    }
}

TEST(StringRemoveWhitespace, RemovesEveryWhitespaceAndLineBreak) {
    struct Case {
        std::string text, expected;
    };
    // The last row splits its expected literal because a hex escape takes in all hex digits that
    // follow: "\xFFb" would be read as one escape, not as a byte and a letter.
    const std::vector<Case> cases = {
        {" x y\tz\n", "xyz"},
        {"    ", ""},
        {"", ""},
        {"药\u3000店", "药店"},                        // ideographic space
        {"a\u00A0b\u2028c\u0085d\r\ve\ff", "abcdef"},  // no-break space, line separator, next line
        {"138 0013 8000", "13800138000"},
        {"a\xFF b",
         "a\xFF"
         "b"},  // bytes that are not UTF-8 stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::removeWhitespace(c.text), c.expected) << c.text;
    }
}

TEST(StringTrimmed, RemovesWhitespaceAndLineBreaksAtTheEndsOnly) {
    struct Case {
        std::string text, expected;
    };
    // Trimming stops at the first character that is not whitespace, so blanks inside stay. The
    // byte 0xFF ends it too: the blank after it survives, while the one at the end goes.
    const std::vector<Case> cases = {
        {"  920001 \n", "920001"},
        {"\u3000药 店\u3000", "药 店"},  // ideographic spaces at the ends, a blank inside
        {"\u00A0\u2028\u0085x\r\n\t", "x"},
        {" \n\t\u3000", ""},
        {"", ""},
        {"\xFF a ", "\xFF a"},  // a byte that is not UTF-8 stops the trimming
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::trimmed(c.text), c.expected) << c.text;
    }
}

TEST(StringIsNilOrEmpty, OnlyNoTextAndEmptyText) {
    EXPECT_TRUE(String::isNilOrEmpty(std::nullopt));
    EXPECT_TRUE(String::isNilOrEmpty(""));
    EXPECT_FALSE(String::isNilOrEmpty(" "));
    EXPECT_FALSE(String::isNilOrEmpty(std::optional<std::string>("x")));
}

// One row serves both functions. For a position inside the text the two results are its halves, so
// to followed by from gives the text again.
struct SubstringCase {
    std::string text;
    // Signed, so that a negative position can be tested.
    std::int64_t n;
    std::string from;  // substringFrom(text, n)
    std::string to;    // substringTo(text, n)
};

TEST(StringSubstring, CountsCharacters) {
    // A position equal to the character count is still inside: 4 in a text of four gives an empty
    // rest and the whole text as the front.
    const std::vector<SubstringCase> cases = {
        {"药店会员", 0, "药店会员", ""}, {"药店会员", 2, "会员", "药店"},
        {"药店会员", 4, "", "药店会员"}, {"", 0, "", ""},
        {"e\u0301x", 1, "x", "e\u0301"}, {"\U0001F1E8\U0001F1F3药", 1, "药", "\U0001F1E8\U0001F1F3"},
        {"a\r\nb", 2, "b", "a\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::substringFrom(c.text, c.n), c.from) << c.text << " " << c.n;
        EXPECT_EQ(String::substringTo(c.text, c.n), c.to) << c.text << " " << c.n;
    }
}

// Beyond the end or below zero, both functions return the whole text, not an empty one. For "药店"
// position 3 is outside, as it has two characters, although it has six bytes.
TEST(StringSubstring, PositionOutsideTheTextGivesTheTextUnchanged) {
    const std::vector<SubstringCase> cases = {
        {"张", 3, "张", "张"},  // a short user name cut to three characters
        {"abc", 5, "abc", "abc"}, {"abc", -1, "abc", "abc"}, {"", 1, "", ""}, {"药店", 3, "药店", "药店"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::substringFrom(c.text, c.n), c.from) << c.text << " " << c.n;
        EXPECT_EQ(String::substringTo(c.text, c.n), c.to) << c.text << " " << c.n;
    }
}

TEST(StringSplit, KeepsEmptyPiecesAndSplitsCharactersWithoutSeparator) {
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    };
    // Separators at the ends or side by side produce empty pieces, so n separators give n + 1
    // pieces: "a--b--" has two and gives "a", "b" and "". An empty separator cuts between
    // characters instead. Empty text therefore gives one empty piece with a separator, but no
    // piece at all without one.
    const std::vector<Case> cases = {
        {"x/y/z", "/", {"x", "y", "z"}},
        {"/x/", "/", {"", "x", ""}},
        {"x//y", "/", {"x", "", "y"}},
        {"xyz", "/", {"xyz"}},
        {"", "/", {""}},
        {"a--b--", "--", {"a", "b", ""}},
        {"xy", "", {"x", "y"}},
        {"药e\u0301", "", {"药", "e\u0301"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(String::split(c.text, c.separator), c.pieces) << c.text << " by " << c.separator;
    }
}

}  // namespace
