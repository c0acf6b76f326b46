#pragma once
// The rows of the health profile screen: the loaded profile, its tree of six
// sections that open and close (HealthProfileTree.h), the rows shown and the
// case photos, in the table with its five kinds of cells. A tapped row opens
// or closes; the screen is told which row it was (rowTapped) and when the
// photo row's add button is tapped (addPhoto). It owns the profile, the tree,
// the rows and the table. Main thread.

#include "app/core/models/HealthModels.h"
#include "app/core/models/ModelList.h"
#include "app/health/screens/HealthProfileCells.h"
#include "app/health/screens/HealthProfileTree.h"
#include "platform/ui/UITableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HealthProfileForm : public platform::UITableViewDataSource,
                          public platform::UITableViewDelegate,
                          public std::enable_shared_from_this<HealthProfileForm> {
public:
    struct Actions {
        // The row of the node was tapped (its tag; whether it is open now).
        std::function<void(const NodeData& node, const std::string& tag, bool expanded)> rowTapped;
        std::function<void()> addPhoto;
    };
    // Builds the table in the screen's view; the screen hears of the taps.
    void build(platform::UIView& root, Actions actions);
    // The profile arrived: the tree is built from it, all closed.
    void setProfile(const std::shared_ptr<HealthProfileModel>& profile);
    void setCaseImgArray(const ModelList<CaseImgModel>& caseImgs);
    void loadData();
    void reloadDataForDisplayArray();
    // Rebuilds the rows, opening or closing the row at the index first.
    void reloadDataForDisplayArrayChangeAt(int row);

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    HealthProfileNodes& nodes() { return nodes_; }
    const std::shared_ptr<HealthProfileModel>& healthProfile() const { return healthProfile_; }
    const std::vector<std::shared_ptr<NodeData>>& dataDisplayArray() const { return dataDisplayArray_; }
    const ModelList<CaseImgModel>& caseImgArray() const { return caseImgArray_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }

private:
    std::shared_ptr<CellHeanthProfile> makeCell(platform::UITableView& table, const std::shared_ptr<NodeData>& node,
                                                bool lastRow);
    void cellProcess(CellHeanthProfile& cell, const NodeData& node);
    // Turns the arrow to the angle (radians) in 0.38 s.
    void rotateArrowForCellWithIconAndSub(CellWithIconAndSub& cell, double degree);
    void rotateArrowForCellWithSub(CellWithSub& cell, double degree);

    Actions actions_;
    HealthProfileNodes nodes_;
    std::shared_ptr<HealthProfileModel> healthProfile_;
    std::vector<std::shared_ptr<NodeData>> dataDisplayArray_;
    ModelList<CaseImgModel> caseImgArray_;
    std::shared_ptr<platform::UITableView> tableView_;
};
