// The conversation's parts as the renderer draws them, offscreen: the emoji
// keyboard spans the screen and every key of every page shows its glyph (in
// colour).

#include "messaging/chat/CustomEmojiView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/render/ScreenImage.h"
#include "tests/ui/UiTestSupport.h"

#include <algorithm>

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
    Bitmap paint() {
        driver.settle();
        image.paint(*window);
        return image.bitmap();
    }

    struct Ink {
        int pixels = 0;    // not white
        int coloured = 0;  // far from grey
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

TEST_F(ChatRenderTest, TheEmojiKeyboardSpansTheScreenAndEveryKeyShowsItsGlyph) {
    const double width = window->bounds().width();
    auto panel = CustomEmojiView::create(width);
    panel->setFrame({0, 100, width, CustomEmojiView::kHeight});
    root->view()->addSubview(panel);
    EXPECT_EQ(panel->pageScroll()->frame().width(), width);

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
    EXPECT_GT(rightmost, width - 60) << "the last column sits by the right edge";
    EXPECT_GT(colouredKeys, keys * 3 / 4) << "the expressions are drawn in colour";
}

}  // namespace
