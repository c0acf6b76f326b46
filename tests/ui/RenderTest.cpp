// The renderer paints what the views hold: each check looks at the pixels
// of one property (a label's text inside its frame in its colour, a
// background, a hidden view, a pressed button, CJK glyphs, a picture's
// content mode, a missing picture, a selected segment's title, a web page's
// text), not at
// whole-screen goldens.

#include "platform/ui/render/ImageSurfaces.h"
#include "platform/ui/render/PangoTextMeasurer.h"
#include "platform/ui/render/PicturesCommand.h"
#include "platform/ui/render/ScreenImage.h"
#include "platform/ui/render/ScreenPainter.h"
#include "platform/ui/render/SnapCommand.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/TerminalScreen.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWebView.h"
#include "platform/ui/UIViewController.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace platform;
using platform::render::ScreenImage;

namespace {

struct Pixel {
    int r, g, b, a;
    bool isWhite() const { return r > 245 && g > 245 && b > 245; }
};

class RenderTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UIApplication::sharedApplication().setStatusBarHidden(true);
        root = std::make_shared<UIViewController>();
        show(root);
        root->view()->setBackgroundColor(UIColor::whiteColor());
    }

    template <typename View>
    std::shared_ptr<View> add(std::shared_ptr<View> view, CGRect frame) {
        view->setFrame(frame);
        root->view()->addSubview(view);
        return view;
    }

    Bitmap paint() {
        driver.settle();
        image.paint(*window);
        return image.bitmap();
    }

    // At a point of the screen (in points).
    static Pixel at(const Bitmap& bitmap, double x, double y) {
        const int px = static_cast<int>(x * 2), py = static_cast<int>(y * 2);
        const std::size_t i = (static_cast<std::size_t>(py) * static_cast<std::size_t>(bitmap.width) +
                               static_cast<std::size_t>(px)) * 4;
        return {bitmap.rgba[i], bitmap.rgba[i + 1], bitmap.rgba[i + 2], bitmap.rgba[i + 3]};
    }

    // The points whose pixels are not white, as a box in points.
    static CGRect inkBox(const Bitmap& bitmap) {
        int minX = bitmap.width, minY = bitmap.height, maxX = -1, maxY = -1;
        for (int y = 0; y < bitmap.height; ++y) {
            for (int x = 0; x < bitmap.width; ++x) {
                if (at(bitmap, x / 2.0, y / 2.0).isWhite()) continue;
                minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
            }
        }
        if (maxX < 0) return CGRectZero;
        return CGRectMake(minX / 2.0, minY / 2.0, (maxX - minX + 1) / 2.0, (maxY - minY + 1) / 2.0);
    }

    static int differingPixels(const Bitmap& a, const Bitmap& b, const CGRect& area) {
        int count = 0;
        for (double y = area.minY(); y < area.maxY(); y += 0.5) {
            for (double x = area.minX(); x < area.maxX(); x += 0.5) {
                const Pixel p = at(a, x, y), q = at(b, x, y);
                count += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30;
            }
        }
        return count;
    }

    std::shared_ptr<UIViewController> root;
    ScreenImage image{2};
};

TEST_F(RenderTest, TheScreenIsThePhonesPointsTimesTheScale) {
    paint();
    EXPECT_EQ(image.pixelWidth(), 750);
    EXPECT_EQ(image.pixelHeight(), 1334);
    ScreenImage small(1);
    small.paint(*window);
    EXPECT_EQ(small.pixelWidth(), 375);
}

TEST_F(RenderTest, ALabelsTextFallsInsideItsFrameInItsColour) {
    auto label = add(std::make_shared<UILabel>(), CGRectMake(40, 100, 220, 30));
    label->setText("Hello 你好 15:30");
    label->setTextColor(UIColor::colorWithRed(0.9, 0.1, 0.1, 1));
    label->setFont(UIFont::systemFontOfSize(18));
    const Bitmap bitmap = paint();
    const CGRect ink = inkBox(bitmap);
    ASSERT_GT(ink.width(), 60) << "no text drawn";
    EXPECT_GE(ink.minX(), 40);
    EXPECT_GE(ink.minY(), 100);
    EXPECT_LE(ink.maxX(), 260);
    EXPECT_LE(ink.maxY(), 130);
    // The darkest pixels of the strokes are the label's red.
    Pixel darkest{255, 255, 255, 255};
    for (double y = ink.minY(); y < ink.maxY(); y += 0.5) {
        for (double x = ink.minX(); x < ink.maxX(); x += 0.5) {
            const Pixel p = at(bitmap, x, y);
            if (p.g < darkest.g) darkest = p;
        }
    }
    EXPECT_GT(darkest.r, 200);
    EXPECT_LT(darkest.g, 60);
    EXPECT_LT(darkest.b, 60);
}

TEST_F(RenderTest, AlignmentAndLinesPlaceTheText) {
    auto right = add(std::make_shared<UILabel>(), CGRectMake(0, 100, 375, 30));
    right->setText("右边");
    right->setTextAlignment(NSTextAlignment::Right);
    const CGRect rightInk = inkBox(paint());
    EXPECT_GT(rightInk.minX(), 300);

    right->setHidden(true);
    auto lines = add(std::make_shared<UILabel>(), CGRectMake(20, 200, 100, 100));
    lines->setText("第一行的文字很长需要换行显示出来");
    lines->setNumberOfLines(0);
    const CGRect wrapped = inkBox(paint());
    EXPECT_LE(wrapped.maxX(), 120);
    EXPECT_GT(wrapped.height(), 40) << "the text keeps to one line";
    lines->setNumberOfLines(1);
    const CGRect oneLine = inkBox(paint());
    EXPECT_LT(oneLine.height(), 25);
    EXPECT_LE(oneLine.maxX(), 120);
}

// A line break in a one-line label's text (the meeting and call errors put a
// carriage return between code and description) shows as a space, not as a
// glyph of its own.
TEST_F(RenderTest, ALineBreakInAOneLineLabelShowsAsASpace) {
    auto label = add(std::make_shared<UILabel>(), CGRectMake(10, 100, 355, 30));
    label->setText("errorCode:1 errorDescription:x");
    const Bitmap spaced = paint();
    for (const char* text : {"errorCode:1\rerrorDescription:x", "errorCode:1\nerrorDescription:x"}) {
        label->setText(text);
        EXPECT_EQ(differingPixels(spaced, paint(), label->frame()), 0) << text;
    }
}

// A label that keeps a margin around its text (the application's padded
// label) narrows the rectangle its text is drawn in.
class MarginLabel : public UILabel {
public:
    CGRect textDrawingRect() const override { return CGRectMake(30, 0, bounds().width() - 30, bounds().height()); }
};

TEST_F(RenderTest, ALabelDrawsItsTextInItsDrawingRectangle) {
    auto plain = add(std::make_shared<UILabel>(), CGRectMake(20, 100, 200, 30));
    plain->setText("左边");
    const CGRect plainInk = inkBox(paint());
    plain->setHidden(true);
    auto margin = add(std::make_shared<MarginLabel>(), CGRectMake(20, 100, 200, 30));
    margin->setText("左边");
    const CGRect marginInk = inkBox(paint());
    ASSERT_GT(plainInk.width(), 10) << "no text drawn";
    EXPECT_NEAR(marginInk.minX() - plainInk.minX(), 30, 1);
}

TEST_F(RenderTest, ABackgroundColourFillsTheFrameAndAlphaBlendsIt) {
    auto box = add(std::make_shared<UIView>(), CGRectMake(100, 100, 80, 60));
    box->setBackgroundColor(UIColor::colorWithRed(0.2, 0.6, 0.4, 1));
    Bitmap bitmap = paint();
    const Pixel centre = at(bitmap, 140, 130);
    EXPECT_NEAR(centre.r, 51, 2);
    EXPECT_NEAR(centre.g, 153, 2);
    EXPECT_NEAR(centre.b, 102, 2);
    EXPECT_TRUE(at(bitmap, 95, 130).isWhite());
    EXPECT_TRUE(at(bitmap, 185, 130).isWhite());

    box->setBackgroundColor(UIColor::blackColor());
    box->setAlpha(0.5);
    bitmap = paint();
    EXPECT_NEAR(at(bitmap, 140, 130).g, 128, 3);
}

TEST_F(RenderTest, AHiddenOrTransparentViewDrawsNothing) {
    auto box = add(std::make_shared<UIView>(), CGRectMake(100, 100, 80, 60));
    box->setBackgroundColor(UIColor::blueColor());
    auto label = std::make_shared<UILabel>(CGRectMake(0, 0, 80, 60));
    label->setText("看不见");
    box->addSubview(label);
    box->setHidden(true);
    EXPECT_EQ(inkBox(paint()), CGRectZero);
    box->setHidden(false);
    box->setAlpha(0);
    EXPECT_EQ(inkBox(paint()), CGRectZero);
}

TEST_F(RenderTest, ClippingCornersAndBordersShapeAView) {
    auto clip = add(std::make_shared<UIView>(), CGRectMake(100, 100, 100, 100));
    clip->setClipsToBounds(true);
    clip->layer().cornerRadius = 20;
    clip->layer().borderWidth = 2;
    clip->layer().borderColor = UIColor::redColor();
    auto inner = std::make_shared<UIView>(CGRectMake(-50, -50, 300, 300));
    inner->setBackgroundColor(UIColor::blackColor());
    clip->addSubview(inner);
    const Bitmap bitmap = paint();
    EXPECT_EQ(inkBox(bitmap), CGRectMake(100, 100, 100, 100));
    EXPECT_TRUE(at(bitmap, 101, 101).isWhite()) << "the corner is rounded off";
    const Pixel edge = at(bitmap, 150, 100.5);
    EXPECT_GT(edge.r, 200);
    EXPECT_LT(edge.g, 60);
    EXPECT_LT(at(bitmap, 150, 150).r, 10);
}

TEST_F(RenderTest, APressedButtonLooksDifferentFromAnUnpressedOne) {
    for (auto type : {UIButtonType::Custom, UIButtonType::System}) {
        auto button = add(std::make_shared<UIButton>(type), CGRectMake(60, 300, 200, 44));
        button->setTitle("登录");
        // A system button keeps the platform's blue title.
        if (type == UIButtonType::Custom) button->setTitleColor(UIColor::blackColor());
        const Bitmap normal = paint();
        driver.press(button);
        const Bitmap pressed = paint();
        driver.release();
        EXPECT_GT(differingPixels(normal, pressed, button->frame()), 50) << "type " << static_cast<int>(type);
        EXPECT_EQ(differingPixels(normal, paint(), button->frame()), 0);
        button->removeFromSuperview();
    }
}

TEST_F(RenderTest, ALabelSizedToItsTextShowsAllOfIt) {
    // The layout sizes a label by its estimate of the text; letters wider
    // than the estimate must not cut the text there.
    auto label = add(std::make_shared<UILabel>(), CGRectMake(20, 100, 10, 40));
    label->setFont(UIFont::boldSystemFontOfSize(30));
    label->setText("HHHHHHHH");
    label->sizeToFit();
    const Bitmap bitmap = paint();
    const CGRect ink = inkBox(bitmap);
    ASSERT_GT(ink.height(), 5) << "no text drawn";
    EXPECT_LE(ink.maxX(), label->frame().maxX() + 0.5);
    // Across the upper stems each H shows two strokes.
    int strokes = 0;
    bool inStroke = false;
    const double y = ink.minY() + ink.height() / 5;
    for (double x = label->frame().minX(); x < label->frame().maxX(); x += 0.5) {
        const bool dark = at(bitmap, x, y).r < 128;
        strokes += dark && !inStroke;
        inStroke = dark;
    }
    EXPECT_EQ(strokes, 16);
}

// With the renderer's measurer a label sized to its text (a toast's, a line
// break of it included) shows the whole text at its size, as with ample room.
TEST_F(RenderTest, ALabelSizedToItsTextInTheRealFontShowsItWhole) {
    render::PangoTextMeasurer::install();
    auto label = add(std::make_shared<UILabel>(), CGRectMake(20, 100, 10, 10));
    label->setFont(UIFont::systemFontOfSize(14));
    for (const char* text :
         {"errorCode:170002 errorDescription:成员为空", "errorCode:170002\rerrorDescription:成员为空"}) {
        label->setText(text);
        label->sizeToFit();
        const CGRect fitted = label->frame();
        const CGRect ink = inkBox(paint());
        label->setFrame(CGRectMake(20, 100, 340, fitted.height()));
        const CGRect roomy = inkBox(paint());
        EXPECT_NEAR(ink.width(), roomy.width(), 1) << text << ": the text was cut or narrowed";
    }
    TextMeasurer::install(nullptr);
}

// With the renderer's measurer the layout sizes a button for its title in
// the real font: its title shows at its size, as on a button of ample room.
TEST_F(RenderTest, AButtonSizedToItsTitleShowsItWhole) {
    render::PangoTextMeasurer::install();
    for (const char* title : {"WWW MMM", "Withdraw 提现"}) {
        auto button = add(std::make_shared<UIButton>(UIButtonType::Custom), CGRectMake(20, 100, 10, 10));
        button->setTitle(title);
        button->setTitleColor(UIColor::blackColor());
        button->sizeToFit();
        const CGRect fitted = button->frame();
        const CGRect ink = inkBox(paint());
        button->setFrame(CGRectMake(20, 100, 300, fitted.height()));
        const CGRect roomy = inkBox(paint());
        EXPECT_NEAR(ink.width(), roomy.width(), 1) << title << ": the title was cut or narrowed";
        EXPECT_LE(ink.maxX(), fitted.maxX() + 0.5) << title;
        button->removeFromSuperview();
    }
    TextMeasurer::install(nullptr);
}

TEST_F(RenderTest, ChineseTextShowsItsGlyphsNotBoxes) {
    auto label = add(std::make_shared<UILabel>(), CGRectMake(50, 100, 100, 100));
    label->setFont(UIFont::systemFontOfSize(60));
    label->setTextAlignment(NSTextAlignment::Center);
    // "一" is one flat stroke; a box in its place would be as high as wide.
    label->setText("一");
    const CGRect one = inkBox(paint());
    ASSERT_GT(one.width(), 30);
    EXPECT_LT(one.height(), one.width() / 4);
    // "口" is a square with an empty middle.
    label->setText("口");
    const Bitmap mouth = paint();
    const CGRect square = inkBox(mouth);
    EXPECT_GT(square.height(), square.width() * 0.7);
    EXPECT_TRUE(at(mouth, square.midX(), square.midY()).isWhite());
    // Two characters do not look alike.
    label->setText("你");
    const Bitmap you = paint();
    label->setText("好");
    EXPECT_GT(differingPixels(you, paint(), label->frame()), 200);
}

TEST_F(RenderTest, AFieldShowsPlaceholderSecureDotsAndTheCaret) {
    auto field = add(std::make_shared<UITextField>(), CGRectMake(20, 100, 300, 40));
    field->setPlaceholder("请输入密码");
    const Bitmap placeholder = paint();
    const CGRect hint = inkBox(placeholder);
    EXPECT_GT(hint.width(), 50);
    // The placeholder is light grey, never black.
    int darkest = 255;
    for (double x = hint.minX(); x < hint.maxX(); x += 0.5) darkest = std::min(darkest, at(placeholder, x, hint.midY()).g);
    EXPECT_GT(darkest, 150);
    field->setSecureTextEntry(true);
    field->setText("abc");
    const CGRect dots = inkBox(paint());
    EXPECT_LT(dots.width(), 40) << "three dots, not the placeholder";
    driver.tap(field);
    const Bitmap editing = paint();
    // The caret: the platform's blue right after the dots.
    bool caret = false;
    for (double x = dots.maxX(); x < dots.maxX() + 8; x += 0.5) {
        const Pixel p = at(editing, x, 120);
        caret = caret || (p.b > 200 && p.r < 60);
    }
    EXPECT_TRUE(caret);
}

TEST_F(RenderTest, APictureKeepsToItsContentMode) {
    Bitmap red{10, 10, {}};
    for (int i = 0; i < 100; ++i) red.rgba.insert(red.rgba.end(), {255, 0, 0, 255});
    auto view = add(std::make_shared<UIImageView>(UIImage::imageWithBitmap(red)), CGRectMake(100, 100, 100, 50));
    view->setContentMode(UIViewContentMode::ScaleAspectFit);
    EXPECT_EQ(inkBox(paint()), CGRectMake(125, 100, 50, 50));
    view->setContentMode(UIViewContentMode::ScaleToFill);
    EXPECT_EQ(inkBox(paint()), CGRectMake(100, 100, 100, 50));
    view->setContentMode(UIViewContentMode::Center);
    const Bitmap centred = paint();
    EXPECT_EQ(inkBox(centred), CGRectMake(145, 120, 10, 10));
    EXPECT_GT(at(centred, 150, 125).r, 250);
}

TEST_F(RenderTest, TheSelectedTabShowsItsPictureWithoutASelectedOne) {
    auto bar = add(std::make_shared<UITabBar>(), CGRectMake(0, 400, 200, UITabBar::height));
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (const char* title : {"首页", "会员"}) {
        items.push_back(std::make_shared<UITabBarItem>(title, UIImage::imageWithColor(*UIColor::greenColor(), {20, 20}),
                                                       nullptr));
    }
    bar->setItems(items, [](std::size_t) {});
    bar->setSelectedIndex(0);
    const Bitmap bitmap = paint();
    for (const double x : {50.0, 150.0}) {
        const Pixel middle = at(bitmap, x, 400 + 17.5);
        EXPECT_GT(middle.g, 100) << "the tab at " << x;
        EXPECT_LT(middle.r, 50) << "the tab at " << x;
    }
}

// Three pages of 6-point dots 4 points apart, centred in a control of 200
// points at x 100: slots at x 187, 197 and 207, the dots' middles at y 220.
TEST_F(RenderTest, PageDotsShowTheirPicturesOrTheirTints) {
    auto dots = add(std::make_shared<UIPageControl>(), CGRectMake(100, 200, 200, 40));
    dots->numberOfPages = 3;
    dots->currentPage = 1;
    dots->dotMargin = 4;
    dots->dotImage = UIImage::imageWithColor(*UIColor::redColor(), {6, 6});
    dots->currentDotImage = UIImage::imageWithColor(*UIColor::greenColor(), {6, 6});
    const Bitmap pictures = paint();
    EXPECT_EQ(inkBox(pictures), CGRectMake(187, 217, 26, 6));
    for (const auto& [x, green] : {std::pair{190.0, false}, std::pair{200.0, true}, std::pair{210.0, false}}) {
        const Pixel middle = at(pictures, x, 220);
        EXPECT_EQ(middle.g > 100, green) << "the dot at " << x;
        EXPECT_EQ(middle.r > 200, !green) << "the dot at " << x;
    }
    EXPECT_TRUE(at(pictures, 195, 220).isWhite()) << "the margin";

    dots->dotImage = nullptr;
    dots->currentDotImage = nullptr;
    dots->pageIndicatorTintColor = UIColor::redColor();
    dots->currentPageIndicatorTintColor = UIColor::greenColor();
    const Bitmap tints = paint();
    EXPECT_GT(at(tints, 200, 220).g, 100) << "the current page's tint";
    EXPECT_GT(at(tints, 190, 220).r, 200) << "another page's tint";
}

TEST_F(RenderTest, APictureTheBundleLacksShowsAsAnOutlineWithItsName) {
    auto view = add(std::make_shared<UIImageView>(UIImage::imageNamed("no_such_picture")), CGRectMake(50, 100, 200, 60));
    EXPECT_EQ(view->image(), nullptr);
    EXPECT_EQ(view->missingImageName(), "no_such_picture");
    auto button = add(std::make_shared<UIButton>(), CGRectMake(50, 300, 44, 44));
    button->setImage(UIImage::imageNamed("no_such_icon"));
    EXPECT_EQ(button->screenText(), "") << "the terminal shows what it showed before";
    const Bitmap bitmap = paint();
    EXPECT_EQ(inkBox(bitmap).minY(), 100);
    EXPECT_FALSE(at(bitmap, 50.5, 130).isWhite()) << "the outline";
    int buttonInk = 0;
    for (double y = 300; y < 344; y += 0.5) {
        for (double x = 50; x < 94; x += 0.5) buttonInk += !at(bitmap, x, y).isWhite();
    }
    EXPECT_GT(buttonInk, 100) << "the button's picture";
    // A picture found later replaces the placeholder.
    view->setImage(UIImage::imageWithColor(*UIColor::greenColor(), {4, 4}));
    EXPECT_EQ(view->missingImageName(), "");
}

// The painting names the pictures it showed as outlines, and `pictures`
// fails with their names while any shows.
TEST_F(RenderTest, ThePicturesTheBundleLacksAreNamedByThePaintingAndFailThePicturesCommand) {
    std::istringstream commands;
    std::ostringstream output;
    TerminalScreen terminal(commands, output);
    platform::render::addPicturesCommand(terminal);
    auto found = add(std::make_shared<UIImageView>(UIImage::imageNamed("NavBack")), CGRectMake(10, 10, 12, 21));
    ASSERT_NE(found->image(), nullptr);
    EXPECT_TRUE(terminal.execute("pictures")) << output.str();

    auto view = add(std::make_shared<UIImageView>(UIImage::imageNamed("no_such_picture")), CGRectMake(50, 100, 200, 60));
    auto button = add(std::make_shared<UIButton>(), CGRectMake(50, 300, 44, 44));
    button->setImage(UIImage::imageNamed("no_such_icon"));
    auto second = add(std::make_shared<UIImageView>(UIImage::imageNamed("no_such_picture")), CGRectMake(50, 400, 20, 20));
    EXPECT_EQ(render::ScreenPainter::missingPictures(*window),
              (std::vector<std::string>{"no_such_picture", "no_such_icon"}));
    EXPECT_FALSE(terminal.execute("pictures"));
    EXPECT_NE(output.str().find("the screen shows pictures the bundle lacks: \"no_such_picture\", \"no_such_icon\""),
              std::string::npos)
        << output.str();

    view->setHidden(true);
    second->setHidden(true);
    button->setImage(UIImage::imageNamed("NavBack"));
    EXPECT_TRUE(render::ScreenPainter::missingPictures(*window).empty());
    EXPECT_TRUE(terminal.execute("pictures")) << output.str();
}

// A search bar on a light grey ground shows its field as a white box and
// the placeholder in a grey dark enough to read there.
TEST_F(RenderTest, ASearchBarsPlaceholderReadsOnItsField) {
    auto bar = add(std::make_shared<UISearchBar>(), CGRectMake(0, 100, 375, 44));
    bar->setBackgroundColor(UIColor::colorWithRed(0.95, 0.95, 0.95, 1));
    bar->setPlaceholder("搜索");
    const Bitmap bitmap = paint();
    EXPECT_TRUE(at(bitmap, 187, 110).isWhite()) << "the field";
    int darkest = 255;
    for (double y = 107; y < 137; y += 0.5) {
        for (double x = 8; x < 60; x += 0.5) darkest = std::min(darkest, at(bitmap, x, y).g);
    }
    EXPECT_LT(darkest, 160) << "the placeholder's ink";
}

// A search bar's background picture covers the bar around its field, over
// the bar's colour.
TEST_F(RenderTest, ASearchBarsBackgroundPictureCoversTheBar) {
    auto bar = add(std::make_shared<UISearchBar>(), CGRectMake(0, 100, 375, 44));
    bar->setBackgroundColor(UIColor::colorWithRed(0.95, 0.95, 0.95, 1));
    bar->backgroundImage = UIImage::imageWithColor(*UIColor::greenColor(), {10, 10});
    bar->setPlaceholder("搜索");
    const Bitmap bitmap = paint();
    for (const double x : {2.0, 372.0}) {
        const Pixel edge = at(bitmap, x, 101);
        EXPECT_GT(edge.g, 100) << x;
        EXPECT_LT(edge.r, 50) << x;
    }
    EXPECT_TRUE(at(bitmap, 187, 110).isWhite()) << "the field over it";
}

// A selected segment is filled with the tint and its title is cut out of
// the fill: a white control on a blue bar shows the selected title in blue,
// the other in white.
TEST_F(RenderTest, TheSelectedSegmentsTitleShowsWhatLiesUnderTheControl) {
    auto bar = add(std::make_shared<UIView>(), CGRectMake(0, 100, 375, 44));
    bar->setBackgroundColor(UIColor::colorWithRed(0, 0.4, 0.8, 1));
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"消息", "会员"});
    segments->setFrame(CGRectMake(120, 9, 135, 26));
    segments->tintColor = UIColor::whiteColor();
    segments->setSelectedSegmentIndex(0);
    bar->addSubview(segments);
    const Bitmap bitmap = paint();
    // In each segment's middle, where the title is: the selected one shows
    // white fill and blue title, the other blue ground and white title.
    auto inks = [&](double left) {
        int white = 0, blue = 0;
        for (double y = 112; y < 132; y += 0.5) {
            for (double x = left + 15; x < left + 52; x += 0.5) {
                const Pixel p = at(bitmap, x, y);
                white += p.isWhite();
                blue += p.r < 40 && p.b > 160;
            }
        }
        return std::pair{white, blue};
    };
    const auto [selectedWhite, selectedBlue] = inks(120);
    const auto [otherWhite, otherBlue] = inks(187.5);
    EXPECT_GT(selectedWhite, 400) << "the selected segment's fill";
    EXPECT_GT(selectedBlue, 40) << "the selected title, in the bar's colour";
    EXPECT_GT(otherBlue, 400) << "the other segment's ground";
    EXPECT_GT(otherWhite, 40) << "the other title, in the tint";
}

TEST_F(RenderTest, AWebPageShowsItsAddressAndOnceLoadedItsTextBelow) {
    auto page = add(std::make_shared<UIWebView>(), CGRectMake(0, 100, 375, 400));
    page->loadRequest("http://127.0.0.1:8080/nutrition?user=1");
    const Bitmap loading = paint();
    const CGRect addressInk = inkBox(loading);
    ASSERT_GT(addressInk.width(), 60) << "no address drawn";
    EXPECT_LT(addressInk.maxY(), 130) << "the address stands on the page's first line";
    page->finishLoading("<html><head><title>t</title><style>p{}</style></head>"
                        "<body><p>每日膳食建议：主食适量，蔬菜充足，少油少盐。</p></body></html>");
    const Bitmap loaded = paint();
    EXPECT_GT(differingPixels(loading, loaded, CGRectMake(0, 130, 375, 370)), 100) << "the page's text is not drawn";
    EXPECT_EQ(differingPixels(loading, loaded, CGRectMake(0, 100, 375, 24)), 0) << "the address line stays";
}

TEST_F(RenderTest, UpdatePaintsOnlyWhenWhatShowsChanged) {
    auto label = add(std::make_shared<UILabel>(), CGRectMake(20, 100, 200, 30));
    label->setText("一");
    EXPECT_TRUE(image.update(*window));
    EXPECT_FALSE(image.update(*window));
    label->setText("二");
    EXPECT_TRUE(image.update(*window));
    label->setTextColor(UIColor::redColor());
    EXPECT_TRUE(image.update(*window));
    EXPECT_FALSE(image.update(*window));
}

TEST_F(RenderTest, SnapWritesThePictureOfTheScreen) {
    foundation_test::TemporaryDirectory folder;
    std::istringstream commands;
    std::ostringstream output;
    TerminalScreen terminal(commands, output);
    platform::render::addSnapCommand(terminal);
    add(std::make_shared<UIView>(), CGRectMake(0, 0, 10, 10))->setBackgroundColor(UIColor::redColor());
    const auto path = folder.path() / "walk" / "start.png";
    ASSERT_TRUE(terminal.execute("snap " + path.string() + " 1")) << output.str();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto picture = ImageCodec::decode(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 375);
    EXPECT_EQ(picture->height, 667);
    EXPECT_EQ(picture->rgba[0], 255);
    EXPECT_EQ(picture->rgba[1], 0);
    EXPECT_FALSE(terminal.execute("snap " + (folder.path() / "start.jpg").string()));
    EXPECT_NE(output.str().find("PNG"), std::string::npos);
}

}  // namespace

// The pictures' surfaces stay within their budget however many pictures
// were drawn; a surface goes only when its picture was not drawn by the last
// paint, the oldest first, and comes back when the picture is drawn again.
TEST(ImageSurfacesTest, KeepsWithinTheBudgetTheSurfacesDrawnLatest) {
    using platform::render::ImageSurfaces;
    auto picture = [] {
        Bitmap bitmap;
        bitmap.width = 600, bitmap.height = 600;  // 1.4 MB as a surface
        bitmap.rgba.assign(600 * 600 * 4, 200);
        return UIImage::imageWithBitmap(std::move(bitmap));
    };
    ImageSurfaces surfaces;
    std::vector<std::shared_ptr<UIImage>> pictures;
    for (int i = 0; i < 12; ++i) pictures.push_back(picture());
    // A screen of three pictures, then another of three, and so on.
    for (std::size_t screen = 0; screen < 4; ++screen) {
        for (std::size_t i = 0; i < 3; ++i) ASSERT_NE(surfaces.surfaceFor(pictures[screen * 3 + i]), nullptr);
        surfaces.dropUnused();
        EXPECT_LE(surfaces.bytes(), ImageSurfaces::kBudget) << "screen " << screen;
    }
    EXPECT_LT(surfaces.size(), 12u);
    // The last screen's pictures kept their surfaces; a picture drawn long
    // ago has a new one.
    const std::size_t before = surfaces.size();
    for (std::size_t i = 9; i < 12; ++i) surfaces.surfaceFor(pictures[i]);
    EXPECT_EQ(surfaces.size(), before);
    EXPECT_NE(surfaces.surfaceFor(pictures[0]), nullptr);
    EXPECT_EQ(surfaces.size(), before + 1);
    // A screen larger than the budget keeps all it draws.
    for (auto& each : pictures) surfaces.surfaceFor(each);
    surfaces.dropUnused();
    EXPECT_EQ(surfaces.size(), 12u);
    // Pictures that are gone lose their surfaces.
    pictures.clear();
    surfaces.dropUnused();
    EXPECT_EQ(surfaces.size(), 0u);
    EXPECT_EQ(surfaces.bytes(), 0u);
}
