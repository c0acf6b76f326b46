#pragma once
// The pull-up bar below the last row: it sits at the end of the content (or
// at the bottom of the visible area when the content is shorter); pulling it
// fully into sight and letting go starts a load, which keeps it in sight
// until endRefreshing. It counts the table's rows when a load starts.

#include "app/ui/refresh/RefreshBaseView.h"

#include <cstdint>

class RefreshFooterView : public RefreshBaseView {
public:
    // A footer as wide as the main screen and 64 points high.
    static std::shared_ptr<RefreshFooterView> footer();

    std::int64_t lastRefreshCount() const { return lastRefreshCount_; }

    void adjustFrameWithContentSize();
    void adjustStateWithContentOffset();
    // The rows of a table view (all sections); 0 for other scroll views.
    std::int64_t totalDataCountInScrollView() const;
    // Content height minus visible height (negative for short content).
    double heightForContentBreakView() const;
    // The content offset at which the footer starts to come into sight.
    double happenOffsetY() const;

    void layoutSubviews() override;
    std::string typeName() const override { return "RefreshFooterView"; }

protected:
    void observeValueForKeyPath(const std::string& keyPath) override;
    void displayState(RefreshState state) override;
    void attachTo(const std::shared_ptr<platform::UIScrollView>& scrollView) override;

private:
    RefreshFooterView() = default;

    std::int64_t lastRefreshCount_ = 0;
};
