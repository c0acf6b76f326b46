#pragma once
// The common part of the pull-down header and the pull-up footer: status
// text, arrow and spinner, the attachment to the scroll view (observing its
// content offset), and the refresh state with what each change does.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScrollView.h"

#include <functional>
#include <memory>
#include <optional>

enum class RefreshState { Pulling, Normal, Refreshing, WillRefreshing };

class RefreshBaseView : public platform::UIView {
public:
    ~RefreshBaseView() override;

    std::shared_ptr<platform::UIScrollView> scrollView() const { return scrollView_.lock(); }
    std::optional<platform::UIEdgeInsets> scrollViewOriginalInset() const { return scrollViewOriginalInset_; }
    const std::shared_ptr<platform::UILabel>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<platform::UIImageView>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<platform::UIActivityIndicatorView>& activityView() const { return activityView_; }

    std::function<void()> beginRefreshingCallback;

    std::optional<RefreshState> oldState() const { return oldState_; }
    RefreshState State() const { return state_; }
    // The state step: remembers the old state and reacts to a change, stores
    // the state, then shows it (also when it did not change).
    void setState(RefreshState state);

    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    // Refreshes now when on screen, else as soon as the view is drawn.
    void beginRefreshing();
    // Back to Normal on a later turn of the main loop.
    void endRefreshing();

    void layoutSubviews() override;

protected:
    RefreshBaseView() = default;
    void build(platform::CGRect frame);
    // Observation of the scroll view; the default handles nothing.
    virtual void observeValueForKeyPath(const std::string& keyPath);
    virtual void displayState(RefreshState state) = 0;
    virtual void attachTo(const std::shared_ptr<platform::UIScrollView>& scrollView);
    virtual void detachFrom(platform::UIScrollView& scrollView);
    void didMoveToSuperview() override;
    void didMoveToWindow() override;

private:
    void stateWillChange(RefreshState state);

    std::weak_ptr<platform::UIScrollView> scrollView_;
    std::optional<platform::UIEdgeInsets> scrollViewOriginalInset_;
    std::shared_ptr<platform::UILabel> statusLabel_;
    std::shared_ptr<platform::UIImageView> arrowImage_;
    std::shared_ptr<platform::UIActivityIndicatorView> activityView_;
    std::optional<RefreshState> oldState_;
    RefreshState state_ = RefreshState::Normal;
};
