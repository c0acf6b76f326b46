/*
 * Checks colours, text measurement, attributed text and constraint layout against exact numbers.
 * The expected sizes rest on a simple model: a wide character is as wide as the font size, a
 * narrow one half of that, and a line is 1.2 times the font size high. Labels and buttons take
 * their content size from it, and the layout tests use those sizes where a view has no width or
 * height of its own. A change to the model therefore shows up in nearly all of these tests.
 */
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/NSAttributedString.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "tests/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

// Colours are compared by value, through the pointers. 2a, c4 and fb are 42, 196 and 251 out of
// 255. Text that is no hex colour gives the clear colour instead of an error, and the description
// adds the alpha after an @ when the colour is not opaque. sameColor accepts null on either side.
TEST(UIColorTest, FactoriesAgreeAndDescribeThemselves) {
    EXPECT_EQ(*UIColor::colorWithHexString("#2ac4fb"), *UIColor::colorWithRed(42 / 255.0, 196 / 255.0, 251 / 255.0, 1));
    EXPECT_EQ(*UIColor::colorWithWhite(1, 1), *UIColor::whiteColor());
    EXPECT_FALSE(*UIColor::colorWithHexString("#ffffff") == *UIColor::colorWithHexString("#ffffff", 0.5));
    EXPECT_EQ(*UIColor::colorWithHexString("nonsense"), *UIColor::clearColor());
    EXPECT_EQ(UIColor::colorWithHexString("#F5F5F5")->description(), "#f5f5f5");
    EXPECT_EQ(UIColor::whiteColor()->colorWithAlphaComponent(0.5)->description(), "#ffffff@0.5");
    EXPECT_TRUE(sameColor(nullptr, nullptr));
    EXPECT_FALSE(sameColor(UIColor::redColor(), nullptr));
}

struct MeasureCase {
    const char* text;
    double fontSize;
    CGSize expected;
};

// GoogleTest finds this function through the type's namespace and uses it to print the parameter.
// Without it the struct would be shown as raw bytes, among them the address of the text.
void PrintTo(const MeasureCase& c, std::ostream* out) {
    *out << c.fontSize << "pt to " << c.expected.width << "x" << c.expected.height;
}

class SizeWithAttributesTest : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(SizeWithAttributesTest, MeasuresCjkAsFullWidthAndOthersAsHalf) {
    auto& c = GetParam();
    EXPECT_EQ(TextMeasure::sizeWithAttributes(c.text, *UIFont::systemFontOfSize(c.fontSize)), c.expected);
}

// 登录/注册 at 14 points is four wide characters and a narrow slash, 4 * 14 + 7 = 63. With a line
// break the widest line counts: 中文字 gives 30, and two lines of 12 give 24. Empty text has no
// height either.
INSTANTIATE_TEST_SUITE_P(Texts, SizeWithAttributesTest,
                         ::testing::Values(MeasureCase{"", 14, {0, 0}}, MeasureCase{"abcd", 14, {28, 16.8}},
                                           MeasureCase{"登录/注册", 14, {63, 16.8}},
                                           MeasureCase{"Ａ１", 10, {20, 12}},  // full-width forms
                                           MeasureCase{"ab\n中文字", 10, {30, 24}}));

TEST(TextMeasureTest, WrapsAtWordsAndCharactersAndLimitsLines) {
    auto font = UIFont::systemFontOfSize(10);
    // At 10 points hello is 25 wide and fits in 30, while both words together would not; the space
    // at the break is dropped. Three wide characters fill exactly 30, so a line may be as wide as
    // the limit.
    EXPECT_EQ(TextMeasure::wrapLines("hello world", 30, *font), (std::vector<std::string>{"hello", "world"}));
    EXPECT_EQ(TextMeasure::wrapLines("欢迎使用系统", 30, *font), (std::vector<std::string>{"欢迎使", "用系统"}));
    EXPECT_EQ(TextMeasure::boundingRect("欢迎使用系统", {30, 1000}, *font), (CGSize{30, 24}));
    EXPECT_EQ(TextMeasure::boundingRect("欢迎使用系统", {30, 1000}, *font, 1), (CGSize{30, 12}));
    // An unbounded height holds every line; the height limit keeps at least one.
    EXPECT_EQ(TextMeasure::boundingRect("欢迎使用系统", {30, std::numeric_limits<double>::max()}, *font),
              (CGSize{30, 24}));
    EXPECT_EQ(TextMeasure::boundingRect("欢迎使用系统", {30, 5}, *font), (CGSize{30, 12}));
    // The stray byte 0xff is not valid UTF-8 and counts as one character, so broken text can still
    // be counted.
    EXPECT_EQ(TextMeasure::characterCount("a中\xff"), 3u);
}

TEST(UILabelTest, FittedSizeFollowsTheTextMeasurement) {
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(14));
    label->setText("当日测量");
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, (CGSize{56, 16.8}));

    label->setNumberOfLines(0);
    label->setText("欢迎使用Veltrona慢病健康管家！");  // 11 wide characters and 8 narrow ones
    // The text is 11 * 14 + 8 * 7 = 210 points long, too much for two lines of 100, so it takes
    // three. The result is as wide as the widest line, 98, and not the 100 on offer. A limit of
    // two lines takes away height but leaves that width.
    EXPECT_EQ(label->sizeThatFits({100, 1000}), (CGSize{98, 16.8 * 3}));
    label->setNumberOfLines(2);
    EXPECT_EQ(label->sizeThatFits({100, 1000}), (CGSize{98, 16.8 * 2}));
}

TEST(NSAttributedStringTest, AttributesSplitRunsAndFontsMeasureTheirOwnCharacters) {
    NSAttributedString text("体验一下ab", {UIFont::systemFontOfSize(14), UIColor::whiteColor(), true, std::nullopt});
    // Characters 2 to 4 (一下a) get the new font, which cuts the single run into 0-1, 2-4 and 5.
    // Fields left null or empty keep their old value, so colour and underline survive. The line
    // becomes as high as its largest font needs: 20 * 1.2 = 24.
    text.addAttributes({UIFont::boldSystemFontOfSize(20), nullptr, std::nullopt, std::nullopt}, {2, 3});
    ASSERT_EQ(text.runs().size(), 3u);
    EXPECT_EQ(text.runs()[1].range, (NSRange{2, 3}));
    EXPECT_EQ(text.attributesAtIndex(3).font->pointSize(), 20);
    EXPECT_TRUE(*text.attributesAtIndex(3).underline);  // kept from the run it came from
    EXPECT_EQ(*text.attributesAtIndex(5).foregroundColor, *UIColor::whiteColor());
    // 体验 at 14, 一下a at 20, b at 14.
    EXPECT_EQ(text.size(*UIFont::defaultFont()), (CGSize{28 + 40 + 10 + 7, 24}));
    text.addAttributes({}, {10, 4});  // outside the text: nothing changes
    EXPECT_EQ(text.runs().size(), 3u);

    auto link = std::make_shared<UIButton>();
    link->setAttributedTitle(
        NSAttributedString("体验一下", {UIFont::systemFontOfSize(14), nullptr, true, std::nullopt}));
    EXPECT_EQ(link->currentTitle(), "体验一下");
    EXPECT_EQ(link->intrinsicContentSize(), (CGSize{56, 16.8}));
    auto label = std::make_shared<UILabel>();
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), "体验一下ab");
    EXPECT_EQ(label->intrinsicContentSize().width, 85);
    // Plain text replaces the attributed text, so the old runs cannot go on styling the new words.
    label->setText("plain");
    EXPECT_FALSE(label->attributedText().has_value());
}

class LayoutTest : public uitest::UiTest {};

TEST_F(LayoutTest, ConstraintsResolveToTheExpectedFrames) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 375, 667));
    auto logo = std::make_shared<UIImageView>();
    auto wordmark = std::make_shared<UIImageView>();
    auto login = std::make_shared<UIButton>();
    auto quickUse = std::make_shared<UIButton>();
    auto caption = std::make_shared<UILabel>();
    auto fill = std::make_shared<UIView>();
    for (auto& v : std::vector<std::shared_ptr<UIView>>{logo, wordmark, login, quickUse, caption, fill})
        root->addSubview(v);

    // Offsets are added to the anchor, with x growing to the right and y downwards, which is why
    // insets from the right and bottom edges are negative. Centring gives x = (375 - 121) / 2 =
    // 127.
    logo->constraints().top(root->topAnchor(), 120).centerX(root->centerXAnchor()).width(121).height(121);
    wordmark->constraints().top(logo->bottomAnchor(), 15).centerX(root->centerXAnchor()).width(84).height(26);
    // The width follows from the two sides: the right edge is 187.5 - 32.5 = 155 and the left 15,
    // so 140. The bottom is 667 - 73 = 594, which puts the top at 550.
    login->constraints()
        .bottom(root->bottomAnchor(), -73)
        .left(root->leftAnchor(), 15)
        .right(root->centerXAnchor(), -32.5)
        .height(44);
    quickUse->constraints()
        .bottom(root->bottomAnchor(), -73)
        .right(root->rightAnchor(), -15)
        .left(root->leftAnchor(), 375 / 2.0 + 32.5)
        .height(44);
    caption->setFont(UIFont::systemFontOfSize(11));
    caption->setText("小薇在线");  // size from content
    caption->constraints().top(login->bottomAnchor(), 5).right(root->rightAnchor(), 0);
    // Depends on two siblings, so those must be resolved first: the top is 256 + 26 = 282, the
    // bottom is the login button's top at 550, and the height is 268.
    fill->constraints()
        .top(wordmark->bottomAnchor())
        .bottom(login->topAnchor())
        .left(root->leftAnchor())
        .right(root->rightAnchor());

    root->layoutIfNeeded();
    EXPECT_EQ(logo->frame(), CGRectMake(127, 120, 121, 121));
    EXPECT_EQ(wordmark->frame(), CGRectMake(145.5, 256, 84, 26));
    EXPECT_EQ(login->frame(), CGRectMake(15, 550, 140, 44));
    EXPECT_EQ(quickUse->frame(), CGRectMake(220, 550, 140, 44));
    EXPECT_EQ(caption->frame(), CGRectMake(375 - 44, 599, 44, 13.2));
    EXPECT_EQ(fill->frame(), CGRectMake(0, 282, 375, 268));

    // A change of content lays the parent out again.
    caption->setText("在线");
    root->layoutIfNeeded();
    // Two characters of 11 points are 22 wide. The right edge is pinned, so the left one moves.
    EXPECT_EQ(caption->frame(), CGRectMake(375 - 22, 599, 22, 13.2));
}

// A multi-line label pinned on both sides wraps at the width it got, and
// what is pinned below it follows; a one-line label keeps its one line.
TEST_F(LayoutTest, AMultiLineLabelPinnedOnBothSidesTakesTheHeightOfItsWrappedText) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 375, 667));
    auto hint = std::make_shared<UILabel>();
    auto picture = std::make_shared<UIView>();
    root->addSubview(hint);
    root->addSubview(picture);
    hint->setFont(UIFont::systemFontOfSize(10));
    hint->setText("欢迎使用系统欢迎使用系统");  // 120 points on one line
    hint->setNumberOfLines(0);
    // The sides leave 75 - 15 = 60 points, so the 120 points of text wrap into two lines of 12.
    // The picture then starts at 10 + 24 + 10 = 44.
    hint->constraints().top(root->topAnchor(), 10).left(root->leftAnchor(), 15).right(root->leftAnchor(), 75);
    picture->constraints().top(hint->bottomAnchor(), 10).left(root->leftAnchor()).width(10).height(10);
    root->layoutIfNeeded();
    EXPECT_EQ(hint->frame(), CGRectMake(15, 10, 60, 24));
    EXPECT_EQ(picture->frame().minY(), 44);

    // Changing the number of lines is enough to have the next layoutIfNeeded work out the height
    // again; the width stays at the pinned 60.
    hint->setNumberOfLines(1);
    root->layoutIfNeeded();
    EXPECT_EQ(hint->frame(), CGRectMake(15, 10, 60, 12));
}

TEST_F(LayoutTest, AnchorsOfViewsInOtherBranchesAreConverted) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 375, 667));
    auto box = std::make_shared<UIView>(CGRectMake(0, 100, 375, 200));
    auto inside = std::make_shared<UIView>(CGRectMake(10, 20, 50, 30));
    auto below = std::make_shared<UIView>();
    root->addSubview(box);
    box->addSubview(inside);
    root->addSubview(below);
    // The anchor belongs to a view inside box, whose origin is at y 100. In the root's coordinates
    // the inside view ends at 100 + 20 + 30 = 150, and 5 more gives 155.
    below->constraints().top(inside->bottomAnchor(), 5).left(inside->leftAnchor()).width(10).height(10);
    auto badge = std::make_shared<UIView>();
    root->addSubview(badge);
    // The centre is placed at 135 + 1 = 136, so a badge 8 high starts at 132; its left edge is 10
    // + 50 + 4 = 64.
    badge->constraints().centerY(inside->centerYAnchor(), 1).left(inside->rightAnchor(), 4).width(8).height(8);
    root->layoutIfNeeded();
    EXPECT_EQ(below->frame(), CGRectMake(10, 155, 10, 10));
    EXPECT_EQ(badge->frame(), CGRectMake(64, 132, 8, 8));  // centred on the inside view's middle (135), one lower
}

}  // namespace
