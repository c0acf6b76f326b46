#pragma once
// The pull-down bar above the first row: pulling the content down past the
// whole bar and letting go starts a refresh, which keeps the bar in sight
// until endRefreshing. The time each refresh ends is kept in user defaults
// under "RefreshHeaderView" (shared by every header) and shown as
// "最后刷新时间:yyyy-MM-dd HH:mm".

#include "app/ui/refresh/RefreshBaseView.h"

#include "platform/foundation/NSDate.h"

class RefreshHeaderView : public RefreshBaseView {
public:
    // A header as wide as the main screen and 64 points high.
    static std::shared_ptr<RefreshHeaderView> footer();

    platform::NSDate lastUpdateTime() const { return lastUpdateTime_; }
    // Stores the time in user defaults and shows it.
    void setLastUpdateTime(platform::NSDate time);
    const std::shared_ptr<platform::UILabel>& lastUpdateTimeLabel() const { return lastUpdateTimeLabel_; }
    void updateTimeLabel();

    void layoutSubviews() override;
    void adjustStateWithContentOffset();
    std::string typeName() const override { return "RefreshHeaderView"; }

protected:
    void observeValueForKeyPath(const std::string& keyPath) override;
    void displayState(RefreshState state) override;
    void attachTo(const std::shared_ptr<platform::UIScrollView>& scrollView) override;

private:
    RefreshHeaderView() = default;
    void buildHeader(platform::CGRect frame);

    platform::NSDate lastUpdateTime_;
    std::shared_ptr<platform::UILabel> lastUpdateTimeLabel_;
};
