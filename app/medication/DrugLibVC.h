#pragma once
// The drug library ("添加用药"): each time it loads it brings the library up
// to date and then shows all drugs in sections by the first letter of their
// pinyin, with the letters as an index, under a search bar whose results
// (DrugSearchResultVC) cover the list while a search is active. A tap on a
// drug, in the list or in the results, opens the editor on a new entry made
// from it. Without a library (no connection, a refused download) the screen
// stays empty and the overlay ends by its time-out.

#include "app/medication/DrugBL.h"
#include "app/medication/DrugSearchResultVC.h"
#include "app/medication/DrugSections.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"

#include <memory>
#include <optional>

namespace medication {

class DrugLibVC : public BaseViewController,
                  public DrugBLDelegate,
                  public platform::UITableViewDataSource,
                  public platform::UITableViewDelegate {
public:
    void viewDidLoad() override;

    void listDrugFinished(const ModelList<DrugModel>& library) override;

    int numberOfSectionsInTableView(platform::UITableView& tableView) override;
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::string titleForHeaderInSection(platform::UITableView& tableView, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(platform::UITableView& tableView) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    // Opens the editor on a new entry made from the drug.
    void openEditor(const DrugModel& drug);

    std::shared_ptr<platform::UITableView> tableView;
    std::shared_ptr<platform::UISearchController> searchController;
    std::shared_ptr<DrugSearchResultVC> searchResults;
    ModelList<DrugModel> dataDrug;
    std::shared_ptr<DrugBL> drugBL;
    std::vector<std::string> sectionTitles;
    std::optional<std::map<std::string, ModelList<DrugModel>>> dictData;

private:
    void initView();
    const ModelList<DrugModel>* section(int index) const;

    // The search controller's updater, which shows the results over the list.
    std::shared_ptr<platform::UISearchResultsUpdating> presenter_;
};

}  // namespace medication
