/*
 * Checks how names are turned into Latin letters for sorting and for index headings. The full form
 * puts a blank between the syllables of Chinese characters, and the two shorter forms reduce a
 * text to its first letter or to one letter per word. The last test makes the first use of the
 * conversion happen on several threads together when it runs in a process of its own.
 */
#include "app/ui/util/PinYinUtils.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TextCase {
    std::string text, expected;
};

TEST(PinYinUtils, ToPinyinIsUpperCaseWithoutToneMarks) {
    const std::vector<TextCase> cases = {
        {"药店", "YAO DIAN"}, {"阿莫西林胶囊", "A MO XI LIN JIAO NANG"}, {"绿", "LU"}, {"abc12", "ABC12"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinYinUtils::toPinyin(c.text), c.expected) << c.text;
    }
}

TEST(PinYinUtils, PinyinSortsMembersByName) {
    EXPECT_LT(PinYinUtils::toPinyin("艾青"), PinYinUtils::toPinyin("白雪"));
    EXPECT_LT(PinYinUtils::toPinyin("白雪"), PinYinUtils::toPinyin("张三"));
}

// An empty text gives an empty result here, whereas getInitials gives "#" for it.
TEST(PinYinUtils, FirstLetterOfTheFirstCharacter) {
    const std::vector<TextCase> cases = {
        {"药店", "Y"}, {"阿莫西林", "A"}, {"abc", "A"}, {"3盒", "3"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinYinUtils::getFirstLetter(c.text), c.expected) << c.text;
    }
}

TEST(PinYinUtils, InitialsOfTheTextOrOfEachWord) {
    struct Case {
        std::optional<std::string> text;
        bool all;
        std::string expected;
    };
    // With all set, the text is split at single blanks and each piece gives one letter, or '#' if
    // it is empty. "ab  cd" has the pieces "ab", "" and "cd", hence "A#C", and the leading blank
    // of " x" gives "#X". Chinese characters count as one word each.
    const std::vector<Case> cases = {
        {std::nullopt, false, "#"}, {std::nullopt, true, "#"},
        {"", false, "#"},           {"", true, "#"},
        {"zhang", false, "Z"},      {"zhang san", true, "ZS"},
        {"ab  cd", true, "A#C"},    {" x", true, "#X"},
        {"阿莫西林", false, "A"},   {"阿莫西林胶囊", true, "AMXLJN"},
        {"Ärzte", false, "A"},      {"Привет мир", true, "PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinYinUtils::getInitials(c.text, c.all), c.expected) << c.text.value_or("(none)") << " " << c.all;
    }
}

TEST(PinYinUtils, WorksOnSeveralThreadsAtOnce) {
    std::vector<std::string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Each thread writes to its own element of a vector that is already full size, so the
        // results need no lock. The index is captured by value because the loop goes on changing
        // it.
        threads.emplace_back([&results, i] { results[i] = PinYinUtils::toPinyin("慢病健康"); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result, "MAN BING JIAN KANG");
    }
}

}  // namespace
