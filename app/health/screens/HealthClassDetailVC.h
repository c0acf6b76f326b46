#pragma once
// The editor of one health category: a row per key of the category with its
// text and a tick while the key is not 0. A tap selects an unticked row and
// deselects a ticked one through the category's setValue, on a copy of the
// item, and every row is rebuilt from the copy, so the category's rules show
// at once. "保存" hands the copy back with the node's tag when it is
// changed, then closes; the back item hands nothing back. Opened without an
// item the list is empty and "保存" only closes.

#include "app/health/HealthDetail.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HealthClassDetailVC;

class HealthClassDetailChangeDelegate {
public:
    virtual ~HealthClassDetailChangeDelegate() = default;
    virtual void healthClassDetailDidChange(HealthClassDetailVC& editor,
                                            const std::shared_ptr<health::HealthDetail>& healthDetail,
                                            const std::string& tagStr) = 0;
};

// One row: the key, its text and its value.
struct HealthDetailItem {
    std::optional<std::string> name;
    std::optional<std::string> content;
    std::optional<std::int64_t> selected;
};

class DetailCell : public platform::UITableViewCell {
public:
    static constexpr double kRowHeight = 50;

    static std::shared_ptr<DetailCell> make(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    DetailCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
        : UITableViewCell(style, std::move(reuseIdentifier)) {}

    // The tick is hidden exactly when the row's value is 0.
    void configureCell(const HealthDetailItem& item);

    HealthDetailItem healthDetailItem;
    std::shared_ptr<platform::UILabel> labelName;
    std::shared_ptr<platform::UIImageView> imgSelected;
    std::shared_ptr<platform::UIView> line;

private:
    void layout();
};

class HealthClassDetailVC : public BaseViewController,
                            public platform::UITableViewDataSource,
                            public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    void initData();
    void buttonSaveClickAction();

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    std::optional<std::string> tagStr;
    std::shared_ptr<health::HealthDetail> healthDetail;
    std::shared_ptr<health::HealthDetail> midHealthDetail;
    std::shared_ptr<platform::UITableView> tableView;
    std::vector<HealthDetailItem> detailData;
    std::weak_ptr<HealthClassDetailChangeDelegate> healthClassDetailChangeDelegate;

private:
    void initTableView();
};
