#pragma once
// A vertical list of sections and rows. Only the rows in view have cells;
// cells that scroll out go to a pool per reuse identifier and come back from
// dequeueReusableCell.

#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform {

class UITableView;

struct NSIndexPath {
    int section = 0;
    int row = 0;
    auto operator<=>(const NSIndexPath&) const = default;
    static NSIndexPath indexPathForRow(int row, int section) { return {section, row}; }
};

enum class UITableViewStyle { Plain, Grouped };
enum class UITableViewCellSeparatorStyle { None, SingleLine };
enum class UITableViewScrollPosition { None, Top, Middle, Bottom };
enum class UITableViewCellEditingStyle { None, Delete, Insert };
enum class UITableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(UITableView&) { return 1; }
    virtual int numberOfRowsInSection(UITableView& tableView, int section) = 0;
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) = 0;
    virtual std::string titleForHeaderInSection(UITableView&, int) { return ""; }
    virtual std::string titleForFooterInSection(UITableView&, int) { return ""; }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(UITableView&) { return {}; }
    // The section a tap on the index title at the position scrolls to.
    virtual int sectionForSectionIndexTitle(UITableView&, const std::string&, int index) { return index; }
    virtual bool canEditRowAtIndexPath(UITableView&, NSIndexPath) { return false; }
    virtual void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, NSIndexPath) {}
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // Empty answers take the table's own values.
    virtual std::optional<CGFloat> heightForRowAtIndexPath(UITableView&, NSIndexPath) { return std::nullopt; }
    virtual std::optional<CGFloat> heightForHeaderInSection(UITableView&, int) { return std::nullopt; }
    virtual std::optional<CGFloat> heightForFooterInSection(UITableView&, int) { return std::nullopt; }
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView&, int) { return nullptr; }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView&, int) { return nullptr; }
    virtual void willDisplayCell(UITableView&, UITableViewCell&, NSIndexPath) {}
    virtual void didSelectRowAtIndexPath(UITableView&, NSIndexPath) {}
    virtual void didDeselectRowAtIndexPath(UITableView&, NSIndexPath) {}
};

class UITableView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;

    explicit UITableView(CGRect frame = {}, UITableViewStyle style = UITableViewStyle::Plain);

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) { dataSource_ = dataSource; }
    std::shared_ptr<UITableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }
    // Also the scroll view delegate.
    void setTableDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height) { rowHeight_ = height; }
    // Height of a header that has a title but no height from the delegate.
    CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(CGFloat height) { sectionHeaderHeight_ = height; }
    CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(CGFloat height) { sectionFooterHeight_ = height; }
    std::shared_ptr<UIView> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIView> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<UIView> view);
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style) { separatorStyle_ = style; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // Cells.
    void registerClass(const std::string& reuseIdentifier, CellFactory factory);
    // A pooled cell, or empty when none waits.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);
    // A pooled cell, or a new one from the registered factory (empty when none is registered).
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                       NSIndexPath indexPath);
    // The cell of a row in view, else empty.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(NSIndexPath indexPath) const;
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell& cell) const;
    // The first row outside the rows in view whose cell, as it would show
    // there, the test accepts: each such row's cell is asked of the data
    // source, laid out at the row's place, tested and put back in the pool
    // (the delegate is not told it displays). For a user looking for
    // something further down the list.
    std::optional<NSIndexPath> rowOutOfView(const std::function<bool(const UITableViewCell&)>& accepts);

    // Data.
    void reloadData();
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRowsInSection(int section) const;
    std::vector<std::string> sectionIndexTitles() const { return indexTitles_; }
    std::string headerTitleForSection(int section) const;
    // The data source has already removed (or added) the rows; counts that do
    // not add up are logged and the table reloads.
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation animation);
    CGRect rectForRowAtIndexPath(NSIndexPath indexPath) const;
    CGRect rectForHeaderInSection(int section) const;
    void scrollToRowAtIndexPath(NSIndexPath indexPath, UITableViewScrollPosition position, bool animated);

    // Selection. The programmatic forms do not call the delegate.
    void selectRowAtIndexPath(NSIndexPath indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(NSIndexPath indexPath, bool animated);
    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
    // A user's tap on a row: scrolls it into view, moves the selection and
    // tells the delegate (deselect of the old row, then select).
    void tapRowAtIndexPath(NSIndexPath indexPath);
    // A tap on an entry of the section index.
    void tapSectionIndexTitle(int index);

    void layoutSubviews() override;
    std::string typeName() const override { return "UITableView"; }

private:
    struct SectionGeometry {
        CGFloat headerY = 0, headerHeight = 0;
        std::vector<CGFloat> rowY, rowHeight;
        CGFloat footerY = 0, footerHeight = 0;
        std::string title;
    };
    void computeGeometry();
    void tile();
    void recycle(const std::shared_ptr<UITableViewCell>& cell);
    bool isValid(NSIndexPath indexPath) const;
    void updateRows(int expectedChange, const std::vector<NSIndexPath>& indexPaths);

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    CGFloat rowHeight_ = 44;
    CGFloat sectionHeaderHeight_ = 28;
    CGFloat sectionFooterHeight_ = 0;
    std::shared_ptr<UIView> tableHeaderView_;
    std::shared_ptr<UIView> tableFooterView_;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
    bool allowsSelection_ = true;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> pool_;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
    std::map<int, std::shared_ptr<UIView>> headers_;
    std::vector<SectionGeometry> sections_;
    std::vector<std::string> indexTitles_;
    std::optional<NSIndexPath> selected_;
    bool tiling_ = false;
};

}  // namespace platform
