#include "platform/ui/UIButton.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "tests/ui/UiTestSupport.h"

using namespace platform;

namespace {

class GestureTouchTest : public uitest::UiTest {};

// A number pad: keys are plain views; the pad reads touches and reports the
// key under the finger when it lifts, or nothing when it slid off the pad.
class NumberPad : public UIView {
public:
    using UIView::UIView;
    std::vector<std::string> events;
    void touchesBegan(const UITouchSet& touches) override { events.push_back("began " + keyAt(*touches[0])); }
    void touchesMoved(const UITouchSet& touches) override { events.push_back("moved " + keyAt(*touches[0])); }
    void touchesEnded(const UITouchSet& touches) override { events.push_back("ended " + keyAt(*touches[0])); }
    void touchesCancelled(const UITouchSet& touches) override { events.push_back("cancelled " + keyAt(*touches[0])); }

private:
    std::string keyAt(const UITouch& touch) {
        CGPoint p = touch.locationInView(std::static_pointer_cast<UIView>(shared_from_this()));
        if (!bounds().contains(p)) return "none";
        return std::to_string(int(p.y / 50) * 3 + int(p.x / 100) + 1);
    }
};

TEST_F(GestureTouchTest, TouchesGoUpTheResponderChainWithLocations) {
    auto pad = std::make_shared<NumberPad>(CGRectMake(0, 367, 300, 150));
    auto key = std::make_shared<UIView>(CGRectMake(100, 50, 100, 50));  // a key view without its own handling
    pad->addSubview(key);
    window->addSubview(pad);
    window->makeKeyAndVisible();
    driver.touch({{150, 442}});
    driver.touch({{10, 380}, {250, 480}, {250, 600}});
    driver.touch({{250, 480}}, true);
    EXPECT_EQ(pad->events, (std::vector<std::string>{"began 5", "ended 5", "began 1", "moved 9", "moved none",
                                                     "ended none", "began 9", "cancelled 9"}));
}

TEST_F(GestureTouchTest, TapAndLongPressRecognisersFire) {
    auto card = std::make_shared<UIView>(CGRectMake(0, 100, 375, 80));
    auto name = std::make_shared<UILabel>(CGRectMake(15, 30, 100, 20));
    name->setText("张三");
    card->addSubview(name);
    window->addSubview(card);
    window->makeKeyAndVisible();

    std::vector<std::string> fired;
    auto tap = std::make_shared<UITapGestureRecognizer>();
    tap->addTarget([&](UIGestureRecognizer& r) {
        CGPoint p = r.locationInView(r.view());
        fired.push_back("tap at " + std::to_string(int(p.y)));
    });
    auto press = std::make_shared<UILongPressGestureRecognizer>();
    press->minimumPressDuration = 0.8;
    press->addTarget([&](UIGestureRecognizer& r) {
        fired.push_back(r.state() == UIGestureRecognizerState::Began ? "press began" : "press ended");
    });
    card->addGestureRecognizer(tap);
    card->addGestureRecognizer(press);

    driver.tap("张三");
    driver.longPress(driver.find("张三"), 1.0);
    double before = loop.now();
    driver.longPress(driver.find("张三"), 0.5);  // too short: no long press
    EXPECT_EQ(fired, (std::vector<std::string>{"tap at 40", "press began", "press ended"}));
    EXPECT_DOUBLE_EQ(loop.now() - before, 0.5);
    tap->setEnabled(false);
    press->setEnabled(false);
    EXPECT_THROW(driver.tap("张三"), ScreenDriverError);  // nothing takes the tap any more
    EXPECT_EQ(fired.size(), 3u);
}

// A hold-to-talk button reads touch-down, the drags across its edge and where
// the finger comes up, as the voice message button of a chat does.
TEST_F(GestureTouchTest, ControlsTrackRawTouchesAcrossTheirEdge) {
    auto talk = std::make_shared<UIButton>();
    talk->setTitle("按住说话");
    talk->setFrame(CGRectMake(50, 600, 275, 40));
    window->addSubview(talk);
    window->makeKeyAndVisible();
    std::vector<std::string> events;
    const std::pair<UIControlEvents, const char*> named[] = {
        {UIControlEvents::TouchDown, "down"},
        {UIControlEvents::TouchDragExit, "exit"},
        {UIControlEvents::TouchDragEnter, "enter"},
        {UIControlEvents::TouchDragInside, "inside"},
        {UIControlEvents::TouchDragOutside, "outside"},
        {UIControlEvents::TouchUpInside, "up inside"},
        {UIControlEvents::TouchUpOutside, "up outside"},
        {UIControlEvents::TouchCancel, "cancel"},
    };
    for (auto [event, name] : named) talk->addTarget(event, [&events, name = name] { events.push_back(name); });

    driver.touchDown({100, 620});
    EXPECT_TRUE(talk->isHighlighted());
    driver.touchMove({100, 500});  // slides up off the button: cancel the recording
    EXPECT_FALSE(talk->isHighlighted());
    driver.touchMove({100, 610});
    driver.release();
    driver.touch({{100, 620}, {100, 300}});
    driver.touch({{100, 620}}, true);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "outside", "enter", "inside", "up inside", "down",
                                                "exit", "outside", "up outside", "down", "cancel"}));
    EXPECT_FALSE(talk->isHighlighted());

    // press and release hold the finger down while time passes.
    events.clear();
    driver.press(talk);
    driver.wait(3);
    EXPECT_TRUE(driver.isPressing());
    EXPECT_TRUE(talk->isHighlighted());
    driver.release();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up inside"}));
    EXPECT_THROW(driver.release(), ScreenDriverError);            // no finger is down
    EXPECT_THROW(driver.touchDown({10, 10}), ScreenDriverError);  // nothing there takes touches
}

}  // namespace
