/*
 * Filters its copy of the library by keyword and lists the hits. The constructor prepares the
 * keywords, each search update puts its hits in filteredData and reloads the table, and the table
 * callbacks read only that list. A chosen row goes to onSelect, which the owner sets.
 */
#include "app/medication/DrugSearchResultVC.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/util/TextConstants.h"
#include "platform/foundation/Log.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <algorithm>

using namespace platform;

namespace medication {

namespace {

// Changes only the bytes a to z, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through unharmed.
std::string upperAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

}  // namespace

// keywords_[i] belongs to originalData[i], so originalData must not be reordered or resized
// afterwards. The loop reads the member because the parameter has been moved from.
DrugSearchResultVC::DrugSearchResultVC(ModelList<DrugModel> data) : originalData(std::move(data)) {
    keywords_.reserve(originalData.size());
    for (const auto& drug : originalData) keywords_.push_back(drug->keyword());
}

ModelList<DrugModel> DrugSearchResultVC::search(const std::string& text) const {
    ModelList<DrugModel> found;
    const std::string wanted = upperAscii(text);
    for (std::size_t i = 0; i < originalData.size(); ++i) {
        // Matches anywhere in the keyword: "sp" is raised to "SP" and found in "ASPL" at position
        // 1. The keywords themselves are compared as keyword() gave them.
        if (keywords_[i].find(wanted) != std::string::npos) found.push_back(originalData[i]);
    }
    return found;
}

void DrugSearchResultVC::viewDidLoad() {
    setNavTitle(TextConstants::addDrug());
    BaseViewController::viewDidLoad();
    tableView = std::make_shared<UITableView>(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), Constants::SCREEN_HEIGHT()));
    tableView->setDataSource(selfAs<DrugSearchResultVC>());
    tableView->setTableDelegate(selfAs<DrugSearchResultVC>());
    tableView->registerClass("Cell", [](const std::string& identifier) {
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier);
    });
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ColorConstants::colorBg());
    view()->addSubview(tableView);
}

void DrugSearchResultVC::updateSearchResultsForSearchController(UISearchController& searchController) {
    const std::string text = searchController.searchBar()->text();
    platform::Log::debug("drug search: " + text);
    // Without this return an empty text would list the whole library, since an empty string is
    // found at position 0 of any keyword.
    if (text.empty()) return;
    filteredData = search(text);
    // Before viewDidLoad there is no table; the hits are stored all the same and the table reads
    // them once it exists.
    if (tableView) tableView->reloadData();
}

int DrugSearchResultVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(filteredData.size()); }

std::shared_ptr<UITableViewCell> DrugSearchResultVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell", indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (cell && row < filteredData.size()) cell->textLabel()->setText(filteredData[row]->drugName.value_or(""));
    return cell;
}

void DrugSearchResultVC::didSelectRowAtIndexPath(UITableView&, NSIndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Calling an empty std::function throws, so a tap without a handler set is ignored.
    if (row < filteredData.size() && onSelect) onSelect(filteredData[row]);
}

}  // namespace medication
