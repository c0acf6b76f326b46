#pragma once
// The drugs of the library whose keyword (the initials of the words of the
// name's Latin transliteration) contains the search text, without regard to
// case, in library order. Each drug's keyword is computed once, when the screen is made. An
// empty text keeps the last results. A tap on a result opens the editor as
// the index does (through the index's handler).

#include "app/core/models/MedicationModels.h"
#include "app/core/models/ModelList.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UISearchBar.h"
#include "platform/ui/UITableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace medication {

class DrugSearchResultVC : public BaseViewController,
                           public platform::UISearchResultsUpdating,
                           public platform::UITableViewDataSource,
                           public platform::UITableViewDelegate {
public:
    using Selection = std::function<void(const std::shared_ptr<DrugModel>& drug)>;

    explicit DrugSearchResultVC(ModelList<DrugModel> data);

    // The drugs matching the text, in library order.
    ModelList<DrugModel> search(const std::string& text) const;

    void viewDidLoad() override;
    void updateSearchResultsForSearchController(platform::UISearchController& searchController) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    ModelList<DrugModel> originalData;
    ModelList<DrugModel> filteredData;
    std::shared_ptr<platform::UITableView> tableView;
    Selection onSelect;

private:
    std::vector<std::string> keywords_;
};

}  // namespace medication
