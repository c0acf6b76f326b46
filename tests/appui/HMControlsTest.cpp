/*
 * Checks the app's own controls for size, colour, state images and the actions they run. Controls
 * are built directly and, where layout, touch or editing matters, added to the view of a screen
 * the fixture has already shown. The driver then taps or types, and closures write to a log that
 * is compared afterwards. Colours are compared through their text form, and state images through
 * their first pixel. The last tests cover a bar button's action and its way back through a
 * navigation stack.
 */
#include "app/ui/ColorConstants.h"
#include "app/ui/controls/HMBarButtonItem.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/controls/HMTableViewCell.h"
#include "app/ui/controls/HMTextField.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIViewController.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

// Reads the first four bytes, the RGBA of the first pixel, which is enough for an image of one
// flat colour. Dividing by 255.0 keeps the fraction; whole-number division would turn every
// channel below 255 into 0. The image must exist and hold at least one pixel, as neither is
// checked.
UIColor pixelColour(const std::shared_ptr<UIImage>& image) {
    const auto& bitmap = image->bitmap();
    return UIColor(bitmap->rgba[0] / 255.0, bitmap->rgba[1] / 255.0, bitmap->rgba[2] / 255.0, bitmap->rgba[3] / 255.0);
}

class HMControlsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = std::make_shared<UIViewController>();
        show(screen);
    }
    std::shared_ptr<UIViewController> screen;
    uitest::CallLog log;
};

TEST_F(HMControlsTest, PaddingWidensTheFittedSizeAndInsetsTheText) {
    auto plain = std::make_shared<HMLabel>(HMLabelStyle::Style_33, "会员");
    auto padded = std::make_shared<HMLabel>(HMLabelStyle::Style_33, "会员");
    padded->setPaddingLeft(10);
    padded->setPaddingRight(10);
    padded->setPaddingTop(2);
    // Two characters at 14 points measure 28 by 16.8. Padding adds 10 on each side for a width of
    // 48, and 2 above for 18.8; the bottom was never set and adds nothing.
    EXPECT_EQ(plain->intrinsicContentSize(), (CGSize{28, 14 * 1.2}));
    EXPECT_EQ(padded->intrinsicContentSize(), (CGSize{48, 14 * 1.2 + 2}));
    padded->sizeToFit();
    EXPECT_EQ(padded->frame().size, (CGSize{48, 14 * 1.2 + 2}));
    // The text keeps its own size and merely moves to (10, 2), the left and top padding.
    EXPECT_EQ(padded->textDrawingRect(), CGRectMake(10, 2, 28, 14 * 1.2));
    // Given far more room than it needs, the label still answers with its fitted size, padding
    // included, instead of filling the bounds.
    EXPECT_EQ(padded->textRectForBounds(CGRectMake(0, 0, 200, 100), 1), CGRectMake(0, 0, 48, 14 * 1.2 + 2));
}

TEST_F(HMControlsTest, LabelStylesPairFontsAndColours) {
    struct Case {
        HMLabelStyle style;
        double size;
        std::string colour;
    };
    const Case cases[] = {
        {HMLabelStyle::Style_44, 13, "#9b9b9b"}, {HMLabelStyle::Style_43, 13, "#101010"},
        {HMLabelStyle::Style_33, 14, "#101010"}, {HMLabelStyle::Style_32, 14, "#ffffff"},
        {HMLabelStyle::Style_23, 15, "#101010"}, {HMLabelStyle::Style_34, 14, "#9b9b9b"},
    };
    for (const auto& c : cases) {
        HMLabel label(c.style, "x");
        EXPECT_EQ(label.font()->pointSize(), c.size) << c.colour;
        EXPECT_EQ(label.textColor()->description(), c.colour);
        EXPECT_EQ(label.textAlignment(), NSTextAlignment::Center);
        // Compares the colours behind the pointers, since equal colours need not be the same
        // object.
        EXPECT_EQ(*label.backgroundColor(), *UIColor::clearColor());
    }
}

TEST_F(HMControlsTest, BlueTextButtonLooksAndStates) {
    auto button = HMButton::initWithTitle("登录", [this] { log.add("login"); });
    EXPECT_EQ(pixelColour(button->backgroundImageForState(UIControlState::Normal)).description(), "#2ac4fb");
    EXPECT_EQ(pixelColour(button->backgroundImageForState(UIControlState::Highlighted)).description(), "#26adde");
    EXPECT_EQ(button->layer().cornerRadius, 2.5);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_EQ(button->titleLabel()->font()->pointSize(), 15);
    // The button needs a frame and a place on the screen before the driver can find it by its
    // title and tap it.
    button->setFrame(CGRectMake(12, 100, 200, 45));
    screen->view()->addSubview(button);
    driver.tap("登录");
    EXPECT_EQ(log.take(), std::vector<std::string>{"login"});
}

TEST_F(HMControlsTest, ImageButtonTakesItsPressedImageAndSize) {
    auto back = HMButton::initWithImageName("NavBack", [this] { log.add("back"); });
    // No size is passed in, so the button takes that of its image.
    EXPECT_EQ(back->frame().size, UIImage::imageNamed("NavBack")->size());
    // The pressed image is found by adding "Pre" to the name given.
    EXPECT_EQ(back->backgroundImageForState(UIControlState::Highlighted)->name(), "NavBackPre");
    back->sendActionsForControlEvents(UIControlEvents::TouchUpInside);
    EXPECT_EQ(log.take(), std::vector<std::string>{"back"});

    // An image that cannot be found leaves a button of zero size without a background, not a
    // crash.
    auto missing = HMButton::initWithImageName("NoSuchImage", nullptr);
    EXPECT_EQ(missing->frame().size, (CGSize{0, 0}));
    EXPECT_FALSE(missing->backgroundImageForState(UIControlState::Normal));
    // Here the name already ends in "Pre" and is used for the pressed state as it stands.
    auto pressedOnly = HMButton::initWithImageName("NavBackPre", nullptr);
    EXPECT_EQ(pressedOnly->backgroundImageForState(UIControlState::Highlighted)->name(), "NavBackPre");
}

TEST_F(HMControlsTest, HighlightedColourRebuildsTheStateImages) {
    auto button = HMButton::initWithNormalColor(uicolor::color2(), uicolor::color7());
    EXPECT_EQ(pixelColour(button->backgroundImageForState(UIControlState::Normal)).description(), "#ffffff");
    button->setBackgroundColor(uicolor::color5());
    // Both state images are read after this call. The pressed one takes the new colour, and the
    // normal one takes the background colour set just before, so white gives way to "#dee5ea".
    button->setHighlightedColor(uicolor::color3());
    EXPECT_EQ(pixelColour(button->backgroundImageForState(UIControlState::Highlighted)).description(), "#101010");
    EXPECT_EQ(pixelColour(button->backgroundImageForState(UIControlState::Normal)).description(), "#dee5ea");
}

TEST_F(HMControlsTest, ContentRowShowsPlaceholderThenContentAndKeepsItsLine) {
    auto row = HMButtonWithStyle2::create(
        "姓名", "无", std::nullopt, [this] { log.add("tap"); }, true);
    row->setFrame(CGRectMake(0, 100, 375, 45));
    screen->view()->addSubview(row);
    driver.settle();
    // With no content passed, the placeholder stands in the content label in grey; setContent
    // below replaces both the text and its colour.
    EXPECT_EQ(row->labelContent->text(), "无");
    EXPECT_EQ(row->labelContent->textColor()->description(), "#9b9b9b");
    row->setContent("张三");
    EXPECT_EQ(row->labelContent->text(), "张三");
    EXPECT_EQ(row->labelContent->textColor()->description(), "#101010");
    // The line is inset 15 on both sides of the 375 wide row, leaving 345, and its half point sits
    // on the bottom edge: 45 - 0.5 = 44.5.
    EXPECT_EQ(row->line->frame(), CGRectMake(15, 44.5, 345, 0.5));
    // Removing the line must be reversible: showLine has to bring back the same view, so the row
    // cannot simply drop it.
    row->removeLine();
    row->showLine();
    EXPECT_FALSE(row->line->isHidden());
    driver.tap(row);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(pixelColour(row->backgroundImageForState(UIControlState::Highlighted)).description(), "#ebebeb");
}

TEST_F(HMControlsTest, ImageRowShowsThePlaceholderWithoutAddress) {
    auto placeholder = UIImage::imageNamed("HeadImgDefault");
    auto row = HMButtonWithStyle3::create("头像", std::nullopt, placeholder, nullptr, true);
    // With no address there is nothing to load, so the image view holds the very object passed in
    // as placeholder.
    EXPECT_EQ(row->imgView->image(), placeholder);
    EXPECT_EQ(row->imgView->layer().cornerRadius, 22.5);
}

TEST_F(HMControlsTest, TextFieldLineIsBlueWhileEditing) {
    // The eleven-character title is longer than the space for it: even at 13 points it would need
    // 143, yet the view on the left stays 80 wide.
    auto field = HMTextField::create("很长很长的手机号码标题", "请输入手机号");
    field->setFrame(CGRectMake(12, 100, 351, 45));
    screen->view()->addSubview(field);
    EXPECT_EQ(field->leftView()->frame().size.width, 80);
    EXPECT_EQ(field->clearButtonMode(), UITextFieldViewMode::WhileEditing);
    EXPECT_EQ(field->attributedPlaceholder()->attributesAtIndex(0).foregroundColor->description(), "#9b9b9b@0.5");
    EXPECT_EQ(field->line->backgroundColor()->description(), "#bbbebf");
    // Unlike the row's inset line, this one runs the full width of the field.
    EXPECT_EQ(field->line->frame(), CGRectMake(0, 44.5, 351, 0.5));

    // Typing puts the field into editing, which turns the line blue; giving up first responder
    // ends it and restores the grey.
    driver.typeText(field, "138");
    EXPECT_EQ(field->line->backgroundColor()->description(), "#2ac4fb");
    field->resignFirstResponder();
    EXPECT_EQ(field->line->backgroundColor()->description(), "#bbbebf");
}

TEST_F(HMControlsTest, CellShowsTheFirstValueAndKeepsAWhiteLine) {
    auto cellRef = std::make_shared<HMTableViewCell>(UITableViewCellStyle::Default, "NoticeCell");
    auto& cell = *cellRef;
    // Setting data before applyStyle has to be harmless. Its value is not checked, because the
    // next setData replaces it.
    cell.setData({PlistValue("ignored")});
    cell.applyStyle();
    // A number is shown as its text, and a second value does not reach the title.
    cell.setData({PlistValue(5), PlistValue("second")});
    EXPECT_EQ(cell.title1->text(), "5");
    cell.setData({PlistValue("门店公告")});
    EXPECT_EQ(cell.title1->text(), "门店公告");
    // An empty list leaves the last text standing, so it cannot be used to clear a cell.
    cell.setData({});
    EXPECT_EQ(cell.title1->text(), "门店公告");
    // After removal the line keeps its place and frame and is merely painted white, so it
    // disappears against a white cell without changing the layout.
    cell.removeLine();
    EXPECT_EQ(cell.line->backgroundColor()->description(), "#ffffff");
    EXPECT_EQ(cell.line->frame(), CGRectMake(15, 44, 345, 1));
}

TEST_F(HMControlsTest, BackItemRunsItsActionFromItsImageButton) {
    auto item = HMBarButtonItem::initWithImageName("NavBack", UIBarButtonItemStyle::Plain, [this] { log.add("back"); });
    EXPECT_EQ(item->customView, item->customButtonView);
    // Performing the item must reach the closure exactly once, although it belongs to the button
    // inside the item.
    item->perform();
    EXPECT_EQ(log.take(), std::vector<std::string>{"back"});
}

TEST_F(HMControlsTest, BackPopsTheSendersNavigationStackAndNothingElse) {
    auto item = HMBarButtonItem::initWithImageName("NavBack", UIBarButtonItemStyle::Plain, {});
    // The fixture's screen was shown without a navigation controller, so there is nothing to pop
    // and the call has to return quietly.
    item->back(*screen);  // on no navigation stack

    auto first = std::make_shared<UIViewController>();
    auto second = std::make_shared<UIViewController>();
    auto navigation = std::make_shared<UINavigationController>(first);
    show(navigation);
    // Pushed without animation and then settled, so the stack is at rest before back changes it.
    navigation->pushViewController(second, false);
    driver.settle();
    // The controller passed in decides which stack is popped. Its root, first, has to remain.
    item->back(*second);
    driver.settle();
    EXPECT_EQ(navigation->viewControllers(), std::vector<std::shared_ptr<UIViewController>>{first});
}

}  // namespace
