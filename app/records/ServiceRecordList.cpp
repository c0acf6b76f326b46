/*
 * Shows service records in a table with one additional row at the end for adding a new one. show
 * replaces the rows and reloads the table, which then asks this object for count, cells and
 * heights. A tap goes out through openRecord_, with a null record standing for the add row. The
 * table must be built with initTableServiceView before show is called.
 */
#include "app/records/ServiceRecordList.h"

#include "app/records/ServiceCell.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/StringTextSize.h"
#include "platform/foundation/Log.h"

using namespace platform;

ServiceRecordList::ServiceRecordList(std::function<void(const std::shared_ptr<ServiceModel>&)> openRecord)
    : openRecord_(std::move(openRecord)) {}

void ServiceRecordList::initTableServiceView(UIView& root, UIView& above) {
    tableService_ = std::make_shared<UITableView>(
        CGRectMake(0, 179, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT() - 243), UITableViewStyle::Plain);
    // shared_from_this requires that a shared_ptr already owns the list, so this cannot move into
    // the constructor.
    tableService_->setDataSource(shared_from_this());
    tableService_->setTableDelegate(shared_from_this());
    tableService_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableService_->setBackgroundColor(ColorConstants::colorBg());
    tableService_->registerClass(ServiceCell::kReuseIdentifier, [](const std::string& identifier) {
        return std::make_shared<ServiceCell>(UITableViewCellStyle::Default, identifier);
    });
    root.addSubview(tableService_);
    tableService_->constraints()
        .top(above.bottomAnchor(), 15)
        .left(root.leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .bottom(root.bottomAnchor());
}

void ServiceRecordList::show(ModelList<ServiceModel> rows) {
    // The rows are replaced before the reload, because the table reads them through the methods
    // below.
    dataService_ = std::move(rows);
    tableService_->reloadData();
}

// The add row is counted too: no records give one row, and three records give four, with row 3 as
// the add row.
int ServiceRecordList::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(dataService_.size()) + 1; }

std::shared_ptr<UITableViewCell> ServiceRecordList::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<ServiceCell>(table.dequeueReusableCellWithIdentifier(ServiceCell::kReuseIdentifier));
    // Covers a dequeue that yields no cell or one of another type.
    if (!cell) cell = std::make_shared<ServiceCell>(UITableViewCellStyle::Default, ServiceCell::kReuseIdentifier);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A null record marks the add row for the cell, which sits one past the last record.
    cell->configureCell(row < dataService_.size() ? dataService_[row].get() : nullptr);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    return cell;
}

std::optional<CGFloat> ServiceRecordList::heightForRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataService_.size()) return 60;
    return cellHeight(dataService_[row]->content.value_or(""));
}

double ServiceRecordList::cellHeight(const std::string& content) {
    // Measures the text in a box 300 wide and 1000 high and adds 102 for the rest of the cell: a
    // text 40 high gives a row of 142.
    return String::textSize(content, *uifont::font4(), {300, 1000}).height + 102;
}

void ServiceRecordList::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= dataService_.size()) {
        Log::info(std::to_string(indexPath.row));
        openRecord_(nullptr);
        return;
    }
    openRecord_(dataService_[row]);
}
