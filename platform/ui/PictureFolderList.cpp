/*
 * Collects the picture files of a folder and shows their names in a table, whose rows come from
 * one private object that is both data source and delegate. The paths are const once the list is
 * built, so a row number stays a valid index into them, for the cell's text as for the tap that
 * hands the path to the handler.
 */
#include "platform/ui/PictureFolderList.h"

#include "platform/ui/UIColor.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

namespace {

// Goes by the name alone, not the content. Lower-casing lets .JPG match, and taking each byte as
// unsigned char keeps tolower defined above 127.
bool isPicture(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

}  // namespace

// The list's rows and what a tap on one does.
class PictureFolderList::Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    Rows(std::vector<std::filesystem::path> pictures, Handler handler)
        : pictures(std::move(pictures)), handler_(std::move(handler)) {}

    int numberOfRowsInSection(UITableView&, int) override { return static_cast<int>(pictures.size()); }

    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
        if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, kIdentifier);
        // Set on every call, since a reused cell still carries the text of its earlier row.
        cell->textLabel()->setText(pictures[static_cast<std::size_t>(indexPath.row)].filename().string());
        cell->textLabel()->setTextColor(UIColor::blackColor());
        return cell;
    }

    void didSelectRowAtIndexPath(UITableView& table, NSIndexPath indexPath) override {
        table.deselectRowAtIndexPath(indexPath, true);
        if (handler_) handler_(pictures[static_cast<std::size_t>(indexPath.row)]);
    }

    const std::vector<std::filesystem::path> pictures;

private:
    static constexpr const char* kIdentifier = "PictureFolderRow";
    Handler handler_;
};

std::vector<std::filesystem::path> PictureFolderList::picturesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) return found;
    // A folder that cannot be opened yields the end iterator through the error_code overload, and
    // so an empty list instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error) && isPicture(entry.path())) found.push_back(entry.path());
    }
    // Directory iteration has no set order; the sort gives the rows one.
    std::sort(found.begin(), found.end());
    return found;
}

PictureFolderList::PictureFolderList(std::vector<std::filesystem::path> pictures, Handler handler)
    : rows_(std::make_shared<Rows>(std::move(pictures), std::move(handler))) {
    setBackgroundColor(UIColor::whiteColor());
    // rows_ keeps this object alive as long as the list, whatever the table itself holds.
    setDataSource(rows_);
    setTableDelegate(rows_);
}

const std::vector<std::filesystem::path>& PictureFolderList::pictures() const { return rows_->pictures; }

}  // namespace platform
