#pragma once
// The history of one laboratory value of the current member: the entries in
// the server's order, each with its value, unit and date; an empty state
// until there is something to list. "添加" opens the add screen; an added
// value is saved and, once its reply came, stands at the top. A long press
// on a row asks to delete that entry.
//
// Every request is tied to its entry, not to a row index: the confirmation
// keeps the pressed entry, the delete names its id and its reply removes
// that entry wherever it stands now, and each add reply belongs to the value
// it saved. Leaving reports to the opener the last value added during the
// visit, whether or not its save succeeded or it was deleted again; when
// nothing was added, nothing.

#include "app/health/HealthProfileHistoryBL.h"
#include "app/health/screens/AddHealthHistoryVC.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class HealthHistoryVC;

class HealthHistoryChangeDelegate {
public:
    virtual ~HealthHistoryChangeDelegate() = default;
    virtual void healthHistoryDidChange(HealthHistoryVC& screen, std::int64_t type, double value) = 0;
};

class HistoryCell : public platform::UITableViewCell {
public:
    static constexpr double kRowHeight = 70;

    static std::shared_ptr<HistoryCell> make(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    HistoryCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
        : UITableViewCell(style, std::move(reuseIdentifier)) {}

    // "5.6mmol/L" and "2016年03月01日 08时05分".
    void configureCell(const HealthHistoryEntry& entry, std::int64_t type);

    HealthHistoryEntry healthProfileHistoryModel;
    std::shared_ptr<platform::UILabel> labelValue;
    std::shared_ptr<platform::UILabel> labelDate;
    std::shared_ptr<platform::UIView> line;

private:
    void layout();
};

class HealthHistoryVC : public BaseViewController,
                        public HealthProfileHistoryBLDelegate,
                        public AddHealthHistoryDelegate,
                        public platform::UIAlertViewDelegate,
                        public platform::UITableViewDataSource,
                        public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;
    void back() override;
    void toAddHealthProfileHistoryVC();
    void gestureLongPressAction(platform::UIGestureRecognizer& gesture);

    void listHealthProfileHistoryModelFinished(const ModelList<HealthProfileHistoryModel>& list) override;
    void saveHealthProfileHistoryFinished(const std::string& id, const HealthHistoryEntry& entry) override;
    void deleteHealthProfileHistoryFinished(const HealthHistoryEntry& entry) override;
    void healthHistoryDidAdd(AddHealthHistoryVC& screen, double value) override;
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alert, int buttonIndex) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;

    std::optional<std::int64_t> type;
    std::shared_ptr<HealthProfileHistoryBL> healthProfileHistoryBL;
    std::shared_ptr<platform::UITableView> tableView;
    std::shared_ptr<platform::UIAlertView> alertView;
    ModelList<HealthProfileHistoryModel> historyData;
    // The last value added during this visit.
    HealthHistoryEntry newHealthHistory;
    std::weak_ptr<HealthHistoryChangeDelegate> healthHistoryChangeDelegate;

private:
    void initAddHistory();
    void initTableView();
    void showLoading();

    // The picture and texts shown until there is something to list.
    std::vector<std::shared_ptr<platform::UIView>> emptyState_;
    // The entry the delete confirmation asks about.
    HealthHistoryEntry pressedEntry_;
};
