/*
 * Drives one overlay through a clear shield placed on the key window, with two cancellable timers:
 * task reveals the shield after a delay and task1 ends the show. A show first cancels old timers,
 * then makes the shield if there is none, sets the text and starts the time-out. Hiding goes
 * through removeView, which cancels both timers before it takes the shield down. The shield is
 * owned by the window and held here weakly, so its presence on the window is what mask and
 * isShowing report.
 */
#include "app/ui/LoadingView.h"

#include "app/ui/ToastClass.h"
#include "app/ui/util/TextConstants.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

#include <utility>

using namespace platform;

namespace {

platform::Mutex sharedMutex;
std::shared_ptr<LoadingView> sharedOverlay GUARDED_BY(sharedMutex);

constexpr double boxSide = 100;
constexpr double cornerRadius = 10;

// Runs the work before returning when already on the main thread; otherwise it is queued and the
// caller goes on without waiting.
void onMainThread(std::function<void()> work) {
    if (MainLoop::shared().isMainThread()) {
        work();
    } else {
        MainLoop::shared().post(std::move(work));
    }
}

}  // namespace

std::shared_ptr<LoadingView> LoadingView::create(CGRect frame) {
    std::shared_ptr<LoadingView> view(new LoadingView());
    view->build(frame);
    return view;
}

void LoadingView::build(CGRect frame) {
    setFrame(frame);
    setAlpha(1);
    layer().cornerRadius = cornerRadius;
    setClipsToBounds(true);
    setBackgroundColor(UIColor::clearColor());
    // Read after setFrame, since it depends on the frame just given. A frame of 320 by 480 at the
    // origin has its centre at 160, 240, so the box goes to 110, 190.
    const CGPoint centre = center();
    setFrame(CGRectMake(centre.x - boxSide / 2, centre.y - boxSide / 2, boxSide, boxSide));

    auto panel = std::make_shared<UIView>(CGRectMake(0, 0, boxSide, boxSide));
    panel->setBackgroundColor(UIColor::blackColor());
    panel->setAlpha(0.5);
    panel->layer().cornerRadius = cornerRadius;
    panel->setClipsToBounds(true);
    addSubview(panel);

    auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyle::WhiteLarge);
    spinner->setCenter({boxSide / 2, boxSide / 2});
    spinner->hidesWhenStopped = true;
    spinner->startAnimating();
    addSubview(spinner);

    loadingLab_ = std::make_shared<UILabel>(CGRectMake(0, 70, boxSide, 20));
    loadingLab_->setBackgroundColor(UIColor::clearColor());
    loadingLab_->setTextAlignment(NSTextAlignment::Center);
    loadingLab_->setTextColor(UIColor::whiteColor());
    loadingLab_->setFont(UIFont::systemFontOfSize(15));
    addSubview(loadingLab_);
}

std::shared_ptr<LoadingView> LoadingView::shareInstance() {
    platform::MutexLock lock(sharedMutex);
    if (!sharedOverlay) sharedOverlay = create(CGRect{});
    return sharedOverlay;
}

void LoadingView::resetShareInstance() {
    std::shared_ptr<LoadingView> dropped;
    {
        platform::MutexLock lock(sharedMutex);
        // Emptied under the lock but taken off the screen after it, so no view code runs while
        // sharedMutex is held.
        dropped = std::exchange(sharedOverlay, nullptr);
    }
    if (dropped) dropped->removeView();
}

void LoadingView::makeToast(const std::string& text) {
    onMainThread([text] { ToastClass::initWithText(text); });
}

void LoadingView::showNetIndicator() { UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(true); }

void LoadingView::hidenNetIndicator() { UIApplication::sharedApplication().setNetworkActivityIndicatorVisible(false); }

void LoadingView::makeShieldIfNone(const std::shared_ptr<UIView>& view) {
    // A shield already up is reused, and the overlay then keeps its position even if another view
    // is passed.
    if (mask()) return;
    auto shield = std::make_shared<UIControl>(UIScreen::mainScreen().bounds());
    shield->setBackgroundColor(UIColor::clearColor());
    shield->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
    // The window's subview list is what keeps the shield alive. Without a key window it dies when
    // this method returns, and mask() gives null.
    if (auto window = UIApplication::sharedApplication().keyWindow()) window->addSubview(shield);
    if (view) setCenter(view->center());
    shield->setAlpha(1);
    // Starts hidden so that a delayed show can prepare everything now and only reveal it later.
    shield->setHidden(true);
    mask_ = shield;
}

void LoadingView::cancel(DelayedTask& pending) {
    // The handle is empty until the first show, and calling an empty std::function would throw.
    if (pending) pending(true);
}

void LoadingView::startTimeOut() {
    // Held weakly so that a pending timer does not keep a dropped overlay alive. The weak pointer
    // is of the base type, hence the cast back after locking.
    std::weak_ptr<UIResponder> weakSelf = weak_from_this();
    task1 = delay(timerDeadline_, [weakSelf] {
        if (auto self = std::static_pointer_cast<LoadingView>(weakSelf.lock())) self->timerDeadLine();
    });
}

void LoadingView::showInView(const std::shared_ptr<UIView>& view) { showInView(view, TextConstants::loading()); }

void LoadingView::showInView(const std::shared_ptr<UIView>& view, const std::string& title) {
    cancel(task1);
    makeShieldIfNone(view);
    if (auto shield = mask()) shield->setHidden(false);
    showTitle(title);
    startTimeOut();
}

void LoadingView::showInViewWithDelayMinute(const std::shared_ptr<UIView>& view, double delayMinute) {
    showAfterDelay(view, delayMinute, true);
}

void LoadingView::showInViewWithDefaultDelayMinute(const std::shared_ptr<UIView>& view) {
    showAfterDelay(view, defaultDelayMinute_, false);
}

// A shield that is already visible stays visible during the delay; only a newly made one waits
// hidden.
void LoadingView::showAfterDelay(const std::shared_ptr<UIView>& view, double seconds, bool writesConsole) {
    cancel(task);
    cancel(task1);
    makeShieldIfNone(view);
    if (writesConsole) Log::info("延时之前");
    showTitle(std::nullopt);
    std::weak_ptr<UIResponder> weakSelf = weak_from_this();
    task = delay(seconds, [weakSelf, writesConsole] {
        auto self = std::static_pointer_cast<LoadingView>(weakSelf.lock());
        if (!self) return;
        if (writesConsole) Log::info("延时了");
        if (auto shield = self->mask()) shield->setHidden(false);
    });
    // Counted from this call, not from the moment the overlay appears: with the default delay of 1
    // second it is visible for about 9 of the 10 seconds.
    startTimeOut();
}

void LoadingView::showTitle(const std::optional<std::string>& title) {
    loadingLab_->setText(title ? *title : TextConstants::loading());
}

void LoadingView::hideView() {
    std::weak_ptr<UIResponder> weakSelf = weak_from_this();
    onMainThread([weakSelf] {
        if (auto self = std::static_pointer_cast<LoadingView>(weakSelf.lock())) self->removeView();
    });
}

// Both timers go first; otherwise an old time-out could later remove a newer show and raise its
// toast.
void LoadingView::removeView() {
    cancel(task);
    cancel(task1);
    stopAnimation();
}

void LoadingView::stopAnimation() {
    if (auto shield = mask()) shield->removeFromSuperview();
    // The overlay stays alive for the next show, which makes a new shield.
    removeFromSuperview();
    // Makes mask() null at once, even if something else still holds the old shield, so the next
    // show builds a new one.
    mask_.reset();
}

void LoadingView::timerDeadLine() {
    // Comes before the toast. On the main thread the overlay is gone when the toast is built; from
    // another thread both are queued in this order.
    hideView();
    makeToast("请求超时");
}
