#pragma once
// The list under the service record calendar: the month's (or a picked
// day's) records, ending in the row "添加新记录". A record's row opens the
// record, the add row a new one. It owns the table and its rows. Main thread.

#include "app/core/models/MemberModels.h"
#include "platform/ui/UITableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ServiceRecordList : public platform::UITableViewDataSource,
                          public platform::UITableViewDelegate,
                          public std::enable_shared_from_this<ServiceRecordList> {
public:
    // openRecord takes the tapped record, or none for the add row.
    explicit ServiceRecordList(std::function<void(const std::shared_ptr<ServiceModel>&)> openRecord);

    // Builds the table in the root view under the view above it.
    void initTableServiceView(platform::UIView& root, platform::UIView& above);
    void show(ModelList<ServiceModel> rows);
    // A record row's height for its text.
    static double cellHeight(const std::string& content);

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    const std::shared_ptr<platform::UITableView>& tableService() const { return tableService_; }
    const ModelList<ServiceModel>& dataService() const { return dataService_; }

private:
    std::function<void(const std::shared_ptr<ServiceModel>&)> openRecord_;
    std::shared_ptr<platform::UITableView> tableService_;
    ModelList<ServiceModel> dataService_;
};
