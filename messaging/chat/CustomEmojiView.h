#pragma once
// The emoji keyboard of the conversation screen: seven pages of the 171
// expressions (27 a page, the last page 9), a delete key on every page, a
// page control and a send key, laid out on 320 x 216 points (seven keys of
// 40 a row). One shared instance per process. Main thread.

#include "platform/ui/UIScrollView.h"

#include <memory>

namespace platform {
class UIButton;
class UIPageControl;
}  // namespace platform

class CustomEmojiViewDelegate {
public:
    virtual ~CustomEmojiViewDelegate() = default;
    // The expression of that index (0 to 170) was tapped.
    virtual void emojiBtnInput(int index) = 0;
    virtual void backspaceText() = 0;
    virtual void emojiSendBtn() = 0;
};

class CustomEmojiView : public platform::UIView, public platform::UIScrollViewDelegate {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 216;
    static constexpr int kPages = 7;

    // The shared instance, made at (0, 0, 320, 216) on first use.
    static const std::shared_ptr<CustomEmojiView>& shardInstance();
    // A panel of its own, made with the frame's origin and its fixed size.
    static std::shared_ptr<CustomEmojiView> initWithFrame(platform::CGRect frame);
    explicit CustomEmojiView(platform::CGRect frame);

    std::shared_ptr<CustomEmojiViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<CustomEmojiViewDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<platform::UIScrollView>& pageScroll() const { return pageScroll_; }
    const std::shared_ptr<platform::UIPageControl>& pageCtrl() const { return pageCtrl_; }

    void putExpress(const platform::UIButton& button);
    void backspaceText();
    void emojiSendBtn();
    void pageTurn();
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;

    std::string typeName() const override { return "CustomEmojiView"; }

private:
    void build();

    std::shared_ptr<platform::UIScrollView> pageScroll_;
    std::shared_ptr<platform::UIPageControl> pageCtrl_;
    std::weak_ptr<CustomEmojiViewDelegate> delegate_;
};
