// The conversation's parts as the renderer draws them, offscreen: the emoji
// keyboard spans the screen and every key of every page shows its glyph (in
// colour); a text bubble, laid out with the renderer's text measurer, is as
// wide and high as its text drawn in the real font needs, so nothing is cut.

#include "clientlib/RVMessage.h"
#include "messaging/chat/CustomEmojiView.h"
#include "messaging/chat/cells/ChatViewTextCell.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/render/PangoTextMeasurer.h"
#include "platform/ui/render/ScreenImage.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

class ChatRenderTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        UIApplication::sharedApplication().setStatusBarHidden(true);
        root = std::make_shared<UIViewController>();
        show(root);
        root->view()->setBackgroundColor(UIColor::whiteColor());
    }
    void TearDown() override {
        TextMeasurer::install(nullptr);
        UiTest::TearDown();
    }

    Bitmap paint() {
        driver.settle();
        image.paint(*window);
        return image.bitmap();
    }

    struct Ink {
        int pixels = 0;    // not white
        int coloured = 0;  // far from grey
        int dark = 0;      // as black text makes them
        double minX = 1e9, maxX = -1, minY = 1e9, maxY = -1;
    };
    // The ink inside a rectangle of points.
    static Ink inkIn(const Bitmap& bitmap, const CGRect& rect) {
        Ink ink;
        for (int y = static_cast<int>(rect.minY() * 2); y < static_cast<int>(rect.maxY() * 2); ++y) {
            for (int x = static_cast<int>(rect.minX() * 2); x < static_cast<int>(rect.maxX() * 2); ++x) {
                if (x < 0 || y < 0 || x >= bitmap.width || y >= bitmap.height) continue;
                const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                                       static_cast<std::size_t>(x)) * 4;
                const int r = bitmap.rgba[i], g = bitmap.rgba[i + 1], b = bitmap.rgba[i + 2];
                if (r > 245 && g > 245 && b > 245) continue;
                ++ink.pixels;
                if (std::max({r, g, b}) < 128) ++ink.dark;
                if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++ink.coloured;
                ink.minX = std::min(ink.minX, x / 2.0), ink.maxX = std::max(ink.maxX, (x + 1) / 2.0);
                ink.minY = std::min(ink.minY, y / 2.0), ink.maxY = std::max(ink.maxY, (y + 1) / 2.0);
            }
        }
        return ink;
    }

    std::shared_ptr<UIViewController> root;
    render::ScreenImage image{2};
};

// The keyboard keeps its 320 points whatever the frame it is made with:
// seven keys of 40 a row from x 20, the delete key at x 260 of every page.
TEST_F(ChatRenderTest, TheEmojiKeyboardKeepsItsSizeAndEveryKeyShowsItsGlyph) {
    const double width = CustomEmojiView::kWidth;
    auto panel = CustomEmojiView::initWithFrame({0, 100, window->bounds().width(), 300});
    EXPECT_EQ(panel->frame(), CGRectMake(0, 100, 320, CustomEmojiView::kHeight));
    root->view()->addSubview(panel);
    EXPECT_EQ(panel->pageScroll()->frame().width(), width);
    EXPECT_FALSE(panel->pageScroll()->scrollsToTop());

    int keys = 0, colouredKeys = 0;
    double rightmost = 0;
    for (int page = 0; page < CustomEmojiView::kPages; ++page) {
        panel->pageScroll()->setContentOffset({page * width, 0}, false);
        const Bitmap bitmap = paint();
        for (const auto& view : panel->pageScroll()->subviews()) {
            auto key = std::dynamic_pointer_cast<UIButton>(view);
            if (!key || key->currentTitle().empty()) continue;
            const CGRect frame = key->frame();
            if (frame.minX() < page * width || frame.minX() >= (page + 1) * width) continue;
            rightmost = std::max(rightmost, frame.maxX() - page * width);
            const CGRect shown = CGRectMake(frame.minX() - page * width, 100 + frame.minY(), frame.width(), frame.height());
            const Ink ink = inkIn(bitmap, shown);
            EXPECT_GT(ink.pixels, 30) << "page " << page << " key " << key->tag() << " " << key->currentTitle();
            ++keys;
            if (ink.coloured > 30) ++colouredKeys;
        }
    }
    EXPECT_EQ(keys, 171);
    EXPECT_EQ(rightmost, 300) << "the last column ends 20 points from the right edge";
    EXPECT_GT(colouredKeys, keys * 3 / 4) << "the expressions are drawn in colour";
}

TEST_F(ChatRenderTest, ATextBubbleHoldsItsWholeTextInTheRenderersFont) {
    render::PangoTextMeasurer::install();
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"a long Latin line", "WOW, MUM! WE WILL MEET WILMA AND MAXIMILIAN AT THE WHARF ON WEDNESDAY WEEK."},
        {"Latin lines of wide letters", "WWW MMM WWW MMM WWW MMM WWW MMM WWW MMM WWW MMM"},
        {"a Chinese line", "饭后血压多少合适？请您在饭后两小时测量一次血压，并把结果告诉我们。"},
        {"Chinese with Latin", "饭后血压 WWW 120/80 mmHg 合适吗？MMM 请在饭后两小时测量。"},
    };
    for (const auto& c : cases) {
        auto cell = ChatViewTextCell::initWithIsSender(false, "text");
        auto message = std::make_shared<RVMessage>();
        message->messageBody = std::make_shared<RVTextMessageBody>(c.text);
        message->messageState = RVMessage::kReceived;
        cell->setFrame({0, 0, window->bounds().width(), ChatViewTextCell::getHightOfCellViewWith(*message->messageBody)});
        root->view()->addSubview(cell);
        cell->bubbleViewWithData(message);
        cell->layoutIfNeeded();
        auto label = cell->label();
        label->setBackgroundColor(UIColor::whiteColor());
        const CGRect box = label->frameInWindow();
        const double lineHeight = label->font()->lineHeight();

        // The same text in a label of three more lines shows nothing more: the bubble's text is whole.
        auto roomier = std::make_shared<UILabel>();
        roomier->setNumberOfLines(0);
        roomier->setFont(label->font());
        roomier->setLineBreakMode(label->lineBreakMode());
        roomier->setAttributedText(*label->attributedText());
        roomier->setBackgroundColor(UIColor::whiteColor());
        const CGRect roomierBox =
            CGRectMake(box.minX(), 400 + box.minY() - std::floor(box.minY()), box.width(), box.height() + 3 * lineHeight);
        roomier->setFrame(roomierBox);
        root->view()->addSubview(roomier);
        const Bitmap bitmap = paint();
        const Ink text = inkIn(bitmap, box);
        EXPECT_EQ(inkIn(bitmap, roomierBox).dark, text.dark) << c.name << ": the bubble cut its text";
        roomier->removeFromSuperview();
        // The box is as wide as the text drawn, not wider (but for the
        // bubble's widest width, where lines break), and no wider than a bubble.
        EXPECT_LE(text.maxX, box.maxX() + 0.5) << c.name;
        EXPECT_LE(box.width(), 180) << c.name;
        if (box.width() < 170) {
            EXPECT_LT(box.maxX() - text.maxX, 3) << c.name << ": the bubble is wider than its text";
        }
        cell->removeFromSuperview();
    }
}

}  // namespace
