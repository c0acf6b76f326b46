/*
 * Carries the state machine shared by the refresh views. Entering a scroll view registers an
 * observer, whose notices reach the subclass through observeValueForKeyPath; the subclass then
 * calls setState, which runs the common reaction, stores the state and calls displayState. build
 * must come before layout or any state change, since it creates the subviews they use.
 */
#include "app/ui/refresh/RefreshBaseView.h"

#include "app/ui/refresh/RefreshConstants.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIImage.h"

using namespace platform;

RefreshBaseView::~RefreshBaseView() {
    // The observer is registered under this raw pointer, so it must be removed before the object
    // goes. A virtual detachFrom called from a destructor would not reach a subclass override.
    if (auto scroll = scrollView_.lock()) scroll->removeObserver(this);
}

void RefreshBaseView::build(CGRect frame) {
    setFrame(frame);
    statusLabel_ = std::make_shared<UILabel>();
    statusLabel_->setFont(UIFont::boldSystemFontOfSize(13));
    statusLabel_->setTextColor(RefreshConstants::refreshLabelTextColor());
    statusLabel_->setBackgroundColor(UIColor::clearColor());
    statusLabel_->setTextAlignment(NSTextAlignment::Center);
    addSubview(statusLabel_);

    arrowImage_ = std::make_shared<UIImageView>(UIImage::imageNamed("arrow.png"));
    addSubview(arrowImage_);

    activityView_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::Gray);
    activityView_->setBounds(arrowImage_->bounds());
    addSubview(activityView_);

    setBackgroundColor(UIColor::clearColor());
}

void RefreshBaseView::layoutSubviews() {
    UIView::layoutSubviews();
    // In a 320 by 64 view the arrow's centre is at (60, 32), left of the centred text. The spinner
    // shares that spot and takes the arrow's place while refreshing.
    arrowImage_->setCenter({frame().width() * 0.5 - 100, frame().height() * 0.5});
    activityView_->setCenter(arrowImage_->center());
}

void RefreshBaseView::didMoveToSuperview() {
    auto newScroll = std::dynamic_pointer_cast<UIScrollView>(superview());
    auto oldScroll = scrollView_.lock();
    // Staying in the same scroll view must not register a second observer or take the inset again.
    if (oldScroll == newScroll) return;
    if (oldScroll) detachFrom(*oldScroll);
    scrollView_.reset();
    if (newScroll) attachTo(newScroll);
}

void RefreshBaseView::attachTo(const std::shared_ptr<UIScrollView>& scroll) {
    std::weak_ptr<UIResponder> weakSelf = weak_from_this();
    // The scroll view keeps this callback and also owns this view as a subview, so a strong
    // capture would keep both alive.
    scroll->addObserver(this, [weakSelf](const std::string& keyPath) {
        if (auto self = std::static_pointer_cast<RefreshBaseView>(weakSelf.lock()))
            self->observeValueForKeyPath(keyPath);
    });
    scrollView_ = scroll;
    scrollViewOriginalInset_ = scroll->contentInset();
}

void RefreshBaseView::detachFrom(UIScrollView& scroll) { scroll.removeObserver(this); }

void RefreshBaseView::observeValueForKeyPath(const std::string&) {}

void RefreshBaseView::didMoveToWindow() {
    // The view is drawn once it is in a window.
    if (window() && state_ == RefreshState::WillRefreshing) setState(RefreshState::Refreshing);
}

void RefreshBaseView::setState(RefreshState state) {
    if (state != state_) {
        oldState_ = state_;
        // Runs while state_ still holds the old state, which the reaction compares against. The
        // callback started there therefore still sees isRefreshing() as false.
        stateWillChange(state);
    }
    state_ = state;
    displayState(state);
}

void RefreshBaseView::stateWillChange(RefreshState state) {
    auto scroll = scrollView_.lock();
    // The inset is not taken while refreshing, because a subclass may have widened it to keep
    // itself visible; the widened value would then be restored as the original.
    if (state_ != RefreshState::Refreshing && scroll) scrollViewOriginalInset_ = scroll->contentInset();
    if (state == state_) return;
    if (state == RefreshState::Refreshing) {
        arrowImage_->setHidden(true);
        activityView_->startAnimating();
        if (beginRefreshingCallback) beginRefreshingCallback();
    } else if (state == RefreshState::Normal) {
        arrowImage_->setHidden(false);
        activityView_->stopAnimating();
    }
}

void RefreshBaseView::beginRefreshing() {
    if (window()) {
        setState(RefreshState::Refreshing);
    } else {
        setState(RefreshState::WillRefreshing);
        setNeedsDisplay();
    }
}

void RefreshBaseView::endRefreshing() {
    std::weak_ptr<UIResponder> weakSelf = weak_from_this();
    // Posting lets a callback that finishes at once call this safely: setState first stores
    // Refreshing, and Normal follows on a later turn. A direct change to Normal inside the
    // callback would be overwritten by Refreshing.
    MainLoop::shared().postAfter(0, [weakSelf] {
        if (auto self = std::static_pointer_cast<RefreshBaseView>(weakSelf.lock()))
            self->setState(RefreshState::Normal);
    });
}
