/*
 * Shows the library as an indexed table with a search over it. Loading the view creates the
 * business logic and starts the download; the answer fills dataDrug, sectionTitles and dictData,
 * and only then does initView build the table, the results screen and the search controller, which
 * depend on them. The table callbacks read the sections through section(), and a tap in either
 * list ends in openEditor.
 */
#include "app/medication/DrugLibVC.h"

#include "app/medication/MemberDrugDetailVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

using namespace platform;

namespace medication {

namespace {

// The search results take the list's place while a search is active.
class ResultsPresenter : public UISearchResultsUpdating {
public:
    // The results are held strongly but the table weakly, so this object does not keep alive a
    // table that initView has replaced.
    ResultsPresenter(std::shared_ptr<DrugSearchResultVC> results, std::weak_ptr<UITableView> index)
        : results_(std::move(results)), index_(std::move(index)) {}
    // Both visibilities follow the same flag in opposite senses, so the list and the results are
    // not shown together. The search is then passed on for filtering, also when it has just ended.
    void updateSearchResultsForSearchController(UISearchController& search) override {
        results_->view()->setHidden(!search.isActive());
        if (auto index = index_.lock()) index->setHidden(search.isActive());
        results_->updateSearchResultsForSearchController(search);
    }

private:
    std::shared_ptr<DrugSearchResultVC> results_;
    std::weak_ptr<UITableView> index_;
};

constexpr CGFloat kSearchBarHeight = 45;

}  // namespace

void DrugLibVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::addDrug());
    // Kept in a member because the engine is given only a weak pointer: a local object would be
    // gone before the reply arrived. The delegate pointer back to this screen is weak, so the two
    // do not own each other.
    drugBL = DrugBL::make();
    drugBL->setDelegate(selfAs<DrugLibVC>());
    // dictData gets its value in listDrugFinished, so the request is sent only while no library
    // has arrived.
    if (!dictData) drugBL->listDrug();
    LoadingView::shareInstance()->showInView(view(), TextConstants::dataLoading());
}

void DrugLibVC::listDrugFinished(const ModelList<DrugModel>& library) {
    dataDrug = library;
    DrugSections sections = buildDrugSections(dataDrug);
    sectionTitles = std::move(sections.sectionTitles);
    dictData = std::move(sections.dictData);
    initView();
    LoadingView::shareInstance()->hideView();
}

void DrugLibVC::initView() {
    // A further answer builds the views anew; without this the old table would stay in the view
    // beneath the new one. The results view is treated alike below.
    if (tableView) tableView->removeFromSuperview();
    // The top moves down by the bar's 45 and the height shrinks by the same 45, so the bottom edge
    // stays at CONTENT_HEIGHT.
    tableView = std::make_shared<UITableView>(
        CGRectMake(0, kSearchBarHeight, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT() - kSearchBarHeight));
    tableView->setDataSource(selfAs<DrugLibVC>());
    tableView->setTableDelegate(selfAs<DrugLibVC>());
    tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    tableView->setBackgroundColor(ColorConstants::colorBg());
    tableView->registerClass("CellIdentifier", [](const std::string& identifier) {
        return std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, identifier);
    });
    view()->addSubview(tableView);

    if (searchResults) searchResults->view()->removeFromSuperview();
    searchResults = std::make_shared<DrugSearchResultVC>(dataDrug);
    // The handler is stored in searchResults, which this screen owns. A strong capture would close
    // a cycle and neither would be freed.
    std::weak_ptr<DrugLibVC> weakSelf = selfAs<DrugLibVC>();
    searchResults->onSelect = [weakSelf](const std::shared_ptr<DrugModel>& drug) {
        if (auto self = weakSelf.lock()) self->openEditor(*drug);
    };
    addChildViewController(searchResults);
    searchResults->view()->setFrame(
        CGRectMake(0, kSearchBarHeight, Constants::SCREEN_WIDTH(), Constants::CONTENT_HEIGHT() - kSearchBarHeight));
    // Starts hidden, since no search is active yet; ResultsPresenter shows it when one begins.
    searchResults->view()->setHidden(true);
    view()->addSubview(searchResults->view());

    searchController = std::make_shared<UISearchController>(searchResults);
    auto presenter = std::make_shared<ResultsPresenter>(searchResults, tableView);
    searchController->setSearchResultsUpdater(presenter);
    presenter_ = presenter;
    auto bar = searchController->searchBar();
    bar->setFrame(CGRectMake(0, 0, Constants::SCREEN_WIDTH(), kSearchBarHeight));
    // The bar belongs to the search controller and is added only if it is not in this view
    // already.
    if (bar->superview() != view()) view()->addSubview(bar);
}

// Answers null before a library has arrived, for an index out of range and for a title without an
// entry. The pointer leads into dictData and holds only until the next listDrugFinished replaces
// it, so callers use it at once and do not keep it.
const ModelList<DrugModel>* DrugLibVC::section(int index) const {
    if (!dictData || index < 0 || index >= static_cast<int>(sectionTitles.size())) return nullptr;
    auto found = dictData->find(sectionTitles[static_cast<std::size_t>(index)]);
    return found == dictData->end() ? nullptr : &found->second;
}

int DrugLibVC::numberOfSectionsInTableView(UITableView&) { return static_cast<int>(sectionTitles.size()); }

int DrugLibVC::numberOfRowsInSection(UITableView&, int index) {
    const auto* drugs = section(index);
    return drugs ? static_cast<int>(drugs->size()) : 0;
}

std::shared_ptr<UITableViewCell> DrugLibVC::cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier("CellIdentifier", indexPath);
    const auto* drugs = section(indexPath.section);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // The row is checked against the current section, and a cell without a matching drug is
    // returned with its text untouched.
    if (cell && drugs && row < drugs->size()) cell->textLabel()->setText((*drugs)[row]->drugName.value_or(""));
    return cell;
}

std::string DrugLibVC::titleForHeaderInSection(UITableView&, int index) {
    return index >= 0 && index < static_cast<int>(sectionTitles.size()) ? sectionTitles[static_cast<std::size_t>(index)]
                                                                        : "";
}

// The index uses the section titles themselves, so the entry at position i belongs to section i.
std::vector<std::string> DrugLibVC::sectionIndexTitlesForTableView(UITableView&) { return sectionTitles; }

void DrugLibVC::didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    const auto* drugs = section(indexPath.section);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (drugs && row < drugs->size()) openEditor(*(*drugs)[row]);
}

void DrugLibVC::openEditor(const DrugModel& drug) {
    auto record = std::make_shared<MemberDrugModel>();
    record->setDrug(drug, 1);
    auto editor = std::make_shared<MemberDrugDetailVC>();
    editor->memberDrug = record;
    pushTo(editor);
}

}  // namespace medication
