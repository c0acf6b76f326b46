/*
 * Checks the colour parser, the two ways of getting a palette colour, the fonts, the screen
 * metrics and text measuring, by value and in places by object identity. ColorConstants and
 * FontConstants are expected to hand out one shared object per constant, while the uicolor
 * functions build a new object on each call, so the tests compare pointers as well as colours. The
 * screen metrics are process-wide state that is fixed at its first use, which makes the order of
 * calls in that test matter. The other tests here work on fixed inputs and leave nothing behind.
 */
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"

#include "platform/ui/UIScreen.h"

#include <gtest/gtest.h>
#include <iterator>
#include <vector>

using platform::UIColor;

namespace {

// The accepted form is: trim blanks, drop one leading '#', then require exactly six characters,
// read as three pairs. A pair gives the hex digits it starts with, or 0 if there are none.
// "##2ac4f" loses one '#' and leaves "#2", "ac", "4f", so red is 0; "1g2h3i" gives 1, 2, 3. "#
// 12345" leaves " 1", "23", "45", and the blank inside the pair is skipped. Six counts characters,
// not bytes, which is why four Chinese characters followed by "ab" still parse, with blue 0xAB.
TEST(ColorParserTest, ReadsSixHexDigitsOrGivesGrey) {
    struct Case {
        std::string text;
        UIColor expected;
    };
    // The fallback for a wrong length. Bad digits in a text of the right length do not lead here;
    // they turn into zero components instead, as "zz0000" shows.
    const UIColor grey(0.5, 0.5, 0.5, 1);
    const UIColor blue(42 / 255.0, 196 / 255.0, 251 / 255.0, 1);
    const Case cases[] = {
        {"#2ac4fb", blue},
        {"2ac4fb", blue},
        {"#2AC4FB", blue},
        {" #2ac4fb\n", blue},
        {"\t2ac4fb  ", blue},
        {"##2ac4f", UIColor(0, 0xAC / 255.0, 0x4F / 255.0, 1)},
        {"#2ac4f", grey},
        {"#2ac4fb0", grey},
        {"", grey},
        {"#", grey},
        {"   ", grey},
        {"zz0000", UIColor(0, 0, 0, 1)},
        {"1g2h3i", UIColor(1 / 255.0, 2 / 255.0, 3 / 255.0, 1)},
        {"# 12345", UIColor(1 / 255.0, 0x23 / 255.0, 0x45 / 255.0, 1)},
        {"药店会员ab", UIColor(0, 0, 0xAB / 255.0, 1)},
        {"#ffffff", UIColor(1, 1, 1, 1)},
    };
    for (const auto& c : cases) {
        const auto color = ColorConstants::colorWithHexString(c.text);
        // Stops the test on a null result, because the next statements dereference the pointer.
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(*color, c.expected) << "'" << c.text << "' gave " << color->description();
        // The second entry point has to agree with the first on every input, including those that
        // fall back to grey.
        EXPECT_EQ(*uicolor::colorWithHexString(c.text), c.expected) << c.text;
    }
}

// Pointer comparison tells the two sources apart: a shared constant is the same object on both
// calls, a colour operation yields two objects that are equal only in value.
TEST(ColorParserTest, PaletteOperationsMakeNewColoursAndConstantsAreShared) {
    EXPECT_EQ(ColorConstants::color2().get(), ColorConstants::color2().get());
    EXPECT_NE(uicolor::color2().get(), uicolor::color2().get());
    EXPECT_EQ(*uicolor::color2(), *ColorConstants::color2());
    EXPECT_EQ(*uicolor::color1(), *ColorConstants::colorBlueDefault());
    EXPECT_EQ(*uicolor::colorBluePress(), UIColor(38 / 255.0, 173 / 255.0, 222 / 255.0, 1));
    EXPECT_EQ(*uicolor::color6(), UIColor(187 / 255.0, 190 / 255.0, 191 / 255.0, 1));
    EXPECT_EQ(*ColorConstants::colorDark(), UIColor(36 / 255.0, 42 / 255.0, 58 / 255.0, 1));

    // The argument sets alpha alone and leaves red, green and blue as they are; without it alpha
    // is 1.
    const auto halfGrey = uicolor::color4(0.5);
    EXPECT_EQ(*halfGrey, UIColor(155 / 255.0, 155 / 255.0, 155 / 255.0, 0.5));
    EXPECT_EQ(uicolor::color4()->alpha(), 1);
}

TEST(ColorParserTest, EveryPaletteEntryHasItsColourBothWays) {
    struct Entry {
        const char* name;
        ColorConstants::Color shared;  // null where the palette has no shared constant
        ColorConstants::Color made;    // null where the palette has no colour operation
        int red, green, blue;
    };
    // The order of the first seven rows matters, since the loop over the variants further down
    // pairs them by index. A new entry belongs after color7.
    const Entry entries[] = {
        {"color1", ColorConstants::color1(), uicolor::color1(), 42, 196, 251},
        {"color2", ColorConstants::color2(), uicolor::color2(), 255, 255, 255},
        {"color3", ColorConstants::color3(), uicolor::color3(), 16, 16, 16},
        {"color4", ColorConstants::color4(), uicolor::color4(), 155, 155, 155},
        {"color5", ColorConstants::color5(), uicolor::color5(), 222, 229, 234},
        {"color6", nullptr, uicolor::color6(), 187, 190, 191},
        {"color7", ColorConstants::color7(), uicolor::color7(), 235, 235, 235},
        {"colorBg", ColorConstants::colorBg(), uicolor::colorBg(), 245, 245, 245},
        {"colorBlueDefault", ColorConstants::colorBlueDefault(), uicolor::colorBlueDefault(), 42, 196, 251},
        {"colorBluePress", ColorConstants::colorBluePress(), uicolor::colorBluePress(), 38, 173, 222},
        {"colorDark", ColorConstants::colorDark(), nullptr, 36, 42, 58},
        {"colorMeasure1", ColorConstants::colorMeasure1(), nullptr, 244, 198, 201},
        {"colorMeasure2", ColorConstants::colorMeasure2(), nullptr, 217, 186, 218},
        {"colorMeasure3", ColorConstants::colorMeasure3(), nullptr, 227, 228, 232},
        {"colorMeasure4", ColorConstants::colorMeasure4(), nullptr, 246, 248, 250},
    };
    for (const auto& e : entries) {
        const UIColor expected(e.red / 255.0, e.green / 255.0, e.blue / 255.0, 1);
        // The null check lets one table cover entries that exist on one side only, such as color6
        // without a shared constant and colorDark without an operation.
        if (e.shared) {
            EXPECT_EQ(*e.shared, expected) << e.name;
        }
        if (e.made) {
            EXPECT_EQ(*e.made, expected) << e.name;
        }
    }
    using Variant = ColorConstants::Color (*)(double);
    // A function pointer carries no default argument, so alpha has to be passed explicitly when
    // calling through this table.
    const Variant variants[] = {uicolor::color1, uicolor::color2, uicolor::color3, uicolor::color4,
                                uicolor::color5, uicolor::color6, uicolor::color7};
    // The numbered variants are the first seven entries, in order.
    for (std::size_t i = 0; i < std::size(variants); ++i) {
        // Compares against made rather than shared because color6 has no shared constant, whereas
        // all seven numbered rows have a made colour to dereference.
        EXPECT_EQ(*variants[i](0.25), *entries[i].made->colorWithAlphaComponent(0.25)) << entries[i].name;
    }
}

TEST(FontConstantsTest, SizesOfTheNumberedAndNamedFonts) {
    const double numbered[] = {uifont::font1()->pointSize(), uifont::font2()->pointSize(), uifont::font3()->pointSize(),
                               uifont::font4()->pointSize(), uifont::font5()->pointSize(), uifont::font6()->pointSize(),
                               uifont::font7()->pointSize()};
    EXPECT_EQ(std::vector<double>(std::begin(numbered), std::end(numbered)),
              (std::vector<double>{18, 15, 14, 13, 11, 10, 7}));
    const double named[] = {FontConstants::font15()->pointSize(), FontConstants::font14()->pointSize(),
                            FontConstants::font13()->pointSize(), FontConstants::font11()->pointSize(),
                            FontConstants::font22()->pointSize(), FontConstants::font25()->pointSize()};
    EXPECT_EQ(std::vector<double>(std::begin(named), std::end(named)), (std::vector<double>{15, 14, 13, 11, 22, 25}));
    EXPECT_FALSE(FontConstants::font14()->isBold());
    // Equal pointers show that the font is created once and then reused.
    EXPECT_EQ(FontConstants::font13().get(), FontConstants::font13().get());
}

// The content height is the screen height less 64: 480 gives 416 and 568 gives 504. A small screen
// depends on both sides, so 320 by 568 and 375 by 480 each fail on one of them.
TEST(ScreenMetricsTest, ContentHeightAndSmallScreen) {
    EXPECT_TRUE(Constants::isSmallScreen(320, 480));
    EXPECT_EQ(Constants::contentHeight(480), 416);
    EXPECT_FALSE(Constants::isSmallScreen(320, 568));
    EXPECT_EQ(Constants::contentHeight(568), 504);
    EXPECT_FALSE(Constants::isSmallScreen(375, 480));
}

// The first read after setBounds fixes the metrics, so this test needs a process in which nothing
// has read them before. The later switch to 320 by 480 would count as a small screen if the bounds
// were read again; instead the size stays 375 by 667 and the content height 667 - 64 = 603.
TEST(ScreenMetricsTest, MetricsKeepTheScreenSizeOfTheirFirstUse) {
    platform::UIScreen::mainScreen().setBounds(platform::CGRectMake(0, 0, 375, 667));
    EXPECT_EQ(Constants::SCREEN_WIDTH(), 375);
    EXPECT_EQ(Constants::SCREEN_HEIGHT(), 667);
    platform::UIScreen::mainScreen().setBounds(platform::CGRectMake(0, 0, 320, 480));
    EXPECT_EQ(Constants::SCREEN_WIDTH(), 375);
    EXPECT_EQ(Constants::MAIN_SCREEN_WIDTH(), 375);
    EXPECT_EQ(Constants::CONTENT_HEIGHT(), 603);
    EXPECT_EQ(Constants::SCREEN_SIZE(), (platform::CGSize{375, 667}));
    EXPECT_FALSE(Constants::IS_SMALL_SCREEN());
    // Puts the screen object back to the size that the metrics have kept.
    platform::UIScreen::mainScreen().setBounds(platform::CGRectMake(0, 0, 375, 667));
}

// A bound of 0 means unlimited. Twelve characters of 10 points make one line of 120 by 12. With a
// width of 50, five fit on a line, so the text breaks into 5, 5 and 2 characters and is 3 * 12 =
// 36 high. An explicit line break counts even without a bound: two lines give 24, and the wider
// one, "bb", sets the width.
TEST(TextSizeTest, ZeroBoundDoesNotWrapAndAWidthBoundWraps) {
    const auto font = platform::UIFont::systemFontOfSize(10);
    const std::string text = "药店会员药店会员药店会员";  // 12 characters of 10 points
    EXPECT_EQ(String::textSize(text, *font, {0, 0}), (platform::CGSize{120, 12}));
    EXPECT_EQ(String::textSize(text, *font, {50, 9000}), (platform::CGSize{50, 36}));
    EXPECT_EQ(String::textSize("a\nbb", *font, {0, 0}), (platform::CGSize{10, 24}));
}

}  // namespace
