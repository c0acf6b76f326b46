/*
 * Lays out emoji keys in swipeable pages, with a delete key on each page and a page control and
 * send key below, and turns the taps into delegate calls. shardInstance() and initWithFrame() make
 * the view and then run build(), which creates the subviews and wires them once. A tapped key
 * reports its tag, the expression's index, and not the text it shows. The scroll view and the page
 * control are kept in step both ways: pageTurn() scrolls to the chosen page, and the end of a
 * swipe sets the current page.
 */
#include "messaging/chat/CustomEmojiView.h"

#include "messaging/CommonTools.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/TextMeasure.h"

namespace {

constexpr int kScrollTag = 100;
constexpr int kRows = 4;
constexpr int kColumns = 7;
constexpr double kMargin = 20;
constexpr double kKeyWidth = 40;

// The expression as its key shows it: as an emoji, also one whose character
// alone reads as a text symbol (☺ takes the emoji variation selector).
std::string keyTitle(int index) {
    std::string title = CommonTools::getExpressionStrById(index);
    const auto points = platform::TextMeasure::codePoints(title);
    // A lone code point below 0x10000 gets U+FE0F, which asks for the emoji form: ☺ (U+263A)
    // becomes two code points, while 😀 (U+1F600) stays as it is. This changes only the key's look,
    // since the tap reports the index.
    if (points.size() == 1 && points[0] < 0x10000) title += "\uFE0F";
    return title;
}

}  // namespace

const std::shared_ptr<CustomEmojiView>& CustomEmojiView::shardInstance() {
    VELTRONA_ASSERT_MAIN_THREAD();
    // Made once and kept for the life of the process. It has a single delegate, so setDelegate()
    // from one user replaces that of the one before.
    static auto shared = initWithFrame({0, 0, kWidth, kHeight});
    return shared;
}

std::shared_ptr<CustomEmojiView> CustomEmojiView::initWithFrame(platform::CGRect frame) {
    auto view = std::make_shared<CustomEmojiView>(frame);
    // build() needs a shared_ptr owner for its weak references, so it can't run in the
    // constructor. A view made by the constructor alone has no scroll view, page control or keys.
    view->build();
    return view;
}

CustomEmojiView::CustomEmojiView(platform::CGRect frame)
    : platform::UIView(platform::CGRect{frame.origin.x, frame.origin.y, kWidth, kHeight}) {}

void CustomEmojiView::build() {
    const auto bounds = this->bounds();
    pageScroll_ = std::make_shared<platform::UIScrollView>(bounds);
    pageScroll_->setTag(kScrollTag);
    pageScroll_->setScrollsToTop(false);
    pageScroll_->setDelegate(std::static_pointer_cast<platform::UIScrollViewDelegate>(selfAs<CustomEmojiView>()));
    pageScroll_->setContentSize({kPages * bounds.width(), bounds.height()});
    pageScroll_->setPagingEnabled(true);
    pageScroll_->setShowsHorizontalScrollIndicator(false);
    pageScroll_->setBackgroundColor(platform::UIColor::whiteColor());
    addSubview(pageScroll_);

    std::weak_ptr<CustomEmojiView> weak = selfAs<CustomEmojiView>();
    // Runs on across the pages: page 0 takes 0 to 26, page 1 starts at 27, and six full pages use
    // 162 of the 171, leaving 9 for the last. A larger count also needs a larger kPages, or the
    // loop ends before the last expressions.
    int index = 0;
    for (int page = 0; page < kPages; ++page) {
        const double x = static_cast<int>(page * bounds.width());
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns && index < CommonTools::kExpressionCount; ++column) {
                if (row == kRows - 1 && column == kColumns - 1) continue;  // the delete key's place
                auto button = std::make_shared<platform::UIButton>();
                // Seven keys of 40 after the margin of 20 end at 300 of the 320 points; the rows
                // start at 15, 55, 95 and 135.
                button->setFrame({x + kMargin + kKeyWidth * column, 15 + 40.0 * row, kKeyWidth, 30});
                button->setBackgroundColor(platform::UIColor::clearColor());
                button->titleLabel()->setFont(platform::UIFont::systemFontOfSize(20));
                button->setTitle(keyTitle(index));
                button->setTitleColor(platform::UIColor::darkGrayColor());
                button->setTag(index);
                // The handler is stored in the button itself, so a strong reference here would
                // keep the button alive for ever.
                std::weak_ptr<platform::UIButton> tapped = button;
                button->addTarget(platform::UIControlEvents::TouchUpInside, [weak, tapped] {
                    auto view = weak.lock();
                    auto key = tapped.lock();
                    if (view && key) view->putExpress(*key);
                });
                pageScroll_->addSubview(button);
                ++index;
            }
        auto backspace = std::make_shared<platform::UIButton>();
        // 260 is 20 + 6 x 40, the seventh column, which the loop skipped in the last row.
        backspace->setFrame({x + 260, 137, kKeyWidth, 30});
        backspace->setImage(platform::UIImage::imageNamed("emoji_delete"));
        backspace->setImage(platform::UIImage::imageNamed("emoji_delete_pressed"),
                            platform::UIControlState::Highlighted);
        backspace->setAccessibilityLabel("删除");
        backspace->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
            if (auto view = weak.lock()) view->backspaceText();
        });
        pageScroll_->addSubview(backspace);
    }

    pageCtrl_ = std::make_shared<platform::UIPageControl>();
    pageCtrl_->setFrame({100, bounds.height() - 40, 120, 20});
    pageCtrl_->numberOfPages = kPages;
    pageCtrl_->currentPage = 0;
    pageCtrl_->currentPageIndicatorTintColor = platform::UIColor::blackColor();
    pageCtrl_->pageIndicatorTintColor = platform::UIColor::grayColor();
    pageCtrl_->addTarget(platform::UIControlEvents::ValueChanged, [weak] {
        if (auto view = weak.lock()) view->pageTurn();
    });
    addSubview(pageCtrl_);

    auto send = std::make_shared<platform::UIButton>();
    send->setFrame({bounds.width() - 80, bounds.height() - 40, 60, 30});
    send->setBackgroundImage(platform::UIImage::imageNamed("common_resizable_blue_N"));
    send->setBackgroundImage(platform::UIImage::imageNamed("common_resizable_blue_H"),
                             platform::UIControlState::Highlighted);
    send->setTitle("发送");
    send->titleLabel()->setFont(platform::UIFont::systemFontOfSize(13));
    send->addTarget(platform::UIControlEvents::TouchUpInside, [weak] {
        if (auto view = weak.lock()) view->emojiSendBtn();
    });
    addSubview(send);
}

void CustomEmojiView::putExpress(const platform::UIButton& button) {
    if (auto d = delegate()) d->emojiBtnInput(button.tag());
}

void CustomEmojiView::backspaceText() {
    if (auto d = delegate()) d->backspaceText();
}

void CustomEmojiView::emojiSendBtn() {
    if (auto d = delegate()) d->emojiSendBtn();
}

void CustomEmojiView::pageTurn() {
    const auto size = pageScroll_->frame().size;
    // Page 3 scrolls to 960, that is 3 x 320.
    pageScroll_->setContentOffset({size.width * pageCtrl_->currentPage, 0}, true);
}

void CustomEmojiView::scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) {
    // The width check also guards the division below; an offset of 640 over 320 gives page 2.
    if (scrollView.tag() != kScrollTag || scrollView.frame().width() <= 0) return;
    pageCtrl_->currentPage = static_cast<int>(scrollView.contentOffset().x / scrollView.frame().width());
}
