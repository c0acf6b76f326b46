/*
 * Lays out sections of rows as one vertical strip of scroll content and keeps cells only for rows
 * that meet the visible bounds. computeGeometry asks the data source and delegate for counts and
 * heights and caches the positions in sections_; tile compares these with the bounds, recycles
 * cells that left and requests those that came in. reloadData and updateRows run both steps, while
 * a plain scroll needs only tile. Recycled cells wait in pool_ under their reuse identifier until
 * the data source dequeues them. visible_, headers_ and selected_ are keyed by position, so they
 * have meaning only against the current geometry.
 */
#include "platform/ui/UITableView.h"

#include "platform/foundation/Log.h"

#include <algorithm>

namespace platform {

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {}

void UITableView::setTableDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
    tableDelegate_ = delegate;
    // The same object is also set as the scroll view's delegate, so calling setDelegate separately
    // would split the two roles.
    setDelegate(delegate);
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height shifts all the rows below it, so the geometry has to be computed again.
    reloadData();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    reloadData();
}

void UITableView::registerClass(const std::string& reuseIdentifier, CellFactory factory) {
    factories_[reuseIdentifier] = std::move(factory);
}

// Takes the most recently recycled cell out of the pool, so that it cannot be handed out twice,
// and resets it. Null means that the pool has none and the caller must make its own.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier) {
    auto it = pool_.find(reuseIdentifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                                NSIndexPath) {
    // Unlike the overload above, this one falls back on the registered factory when the pool is
    // empty.
    if (auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier)) return cell;
    auto factory = factories_.find(reuseIdentifier);
    if (factory == factories_.end()) {
        Log::error("UITableView: no cell registered for reuse identifier " + reuseIdentifier);
        return nullptr;
    }
    auto cell = factory->second(reuseIdentifier);
    // recycle files cells by this identifier, so a cell without it would never return to the pool.
    if (cell) cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

// Null also for a valid row that is scrolled out of view, since only tiled rows have an entry.
std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(NSIndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath> paths;
    for (auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell& cell) const {
    for (auto& [path, visibleCell] : visible_) {
        if (visibleCell.get() == &cell) return path;
    }
    return std::nullopt;
}

// Tries the rows that have no visible cell, in section and row order, and returns the path of the
// first one accepted. Each cell is requested from the data source, laid out at its real frame so
// that accepts sees it finished, and then recycled. It gives up while tile is running, as both
// take cells from the same pool and data source.
std::optional<NSIndexPath> UITableView::rowOutOfView(const std::function<bool(const UITableViewCell&)>& accepts) {
    auto source = dataSource();
    if (!source || tiling_) return std::nullopt;
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int r = 0; r < numberOfRowsInSection(s); ++r) {
            NSIndexPath path{s, r};
            if (visible_.count(path)) continue;
            auto cell = source->cellForRowAtIndexPath(*this, path);
            if (!cell || cell->superview()) continue;  // none, or one the table shows for another row
            cell->setFrame(rectForRowAtIndexPath(path));
            cell->layoutIfNeeded();
            const bool accepted = accepts(*cell);
            recycle(cell);
            if (accepted) return path;
        }
    }
    return std::nullopt;
}

int UITableView::numberOfRowsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    // The count comes from the cached geometry, not from the data source, so it stays in step with
    // sections_ even when the data has changed and no reload has followed.
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].rowY.size());
}

std::string UITableView::headerTitleForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return "";
    return sections_[static_cast<std::size_t>(section)].title;
}

bool UITableView::isValid(NSIndexPath indexPath) const {
    return indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(indexPath.section);
}

// Stacks everything downwards from y. With a 50-point table header, a section header of 20 and two
// rows of 44, the section header lies at 50, the rows at 70 and 114, and the section footer at
// 158. Negative counts from the data source are taken as zero.
void UITableView::computeGeometry() {
    sections_.clear();
    indexTitles_.clear();
    auto source = dataSource();
    auto delegate = tableDelegate();
    CGFloat y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    if (tableHeaderView_) tableHeaderView_->setFrame(CGRectMake(0, 0, frame().width(), y));
    int sectionCount = source ? std::max(0, source->numberOfSectionsInTableView(*this)) : 0;
    for (int s = 0; s < sectionCount; ++s) {
        SectionGeometry section;
        section.title = source->titleForHeaderInSection(*this, s);
        auto header = delegate ? delegate->heightForHeaderInSection(*this, s) : std::nullopt;
        // Asked here only to learn whether a view exists; tile asks again for the view it shows.
        bool hasHeaderView = delegate && delegate->viewForHeaderInSection(*this, s);
        section.headerY = y;
        // A height from the delegate wins, even zero. Without one, the default height applies only
        // if there is a title or a view to show.
        section.headerHeight = header ? *header : (!section.title.empty() || hasHeaderView) ? sectionHeaderHeight_ : 0;
        y += section.headerHeight;
        int rows = std::max(0, source->numberOfRowsInSection(*this, s));
        for (int r = 0; r < rows; ++r) {
            auto height = delegate ? delegate->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt;
            section.rowY.push_back(y);
            section.rowHeight.push_back(height ? *height : rowHeight_);
            y += section.rowHeight.back();
        }
        auto footer = delegate ? delegate->heightForFooterInSection(*this, s) : std::nullopt;
        section.footerY = y;
        section.footerHeight = footer ? *footer : sectionFooterHeight_;
        y += section.footerHeight;
        sections_.push_back(std::move(section));
    }
    if (tableFooterView_) {
        tableFooterView_->setFrame(CGRectMake(0, y, frame().width(), tableFooterView_->frame().height()));
        y += tableFooterView_->frame().height();
    }
    if (source) indexTitles_ = source->sectionIndexTitlesForTableView(*this);
    setContentSize({frame().width(), y});
}

void UITableView::recycle(const std::shared_ptr<UITableViewCell>& cell) {
    cell->removeFromSuperview();
    // Cleared so that the cell does not carry its selected look to another row.
    cell->setSelected(false);
    // A cell without an identifier is not pooled, so the table does not reuse it.
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::reloadData() {
    // Visible cells go to the pool first, so that tile can get them back through the data source.
    for (auto& [path, cell] : visible_) recycle(cell);
    visible_.clear();
    for (auto& [section, header] : headers_) header->removeFromSuperview();
    headers_.clear();
    computeGeometry();
    // The selection is kept by position: it survives a reload as long as that section and row
    // still exist.
    if (selected_ && !isValid(*selected_)) selected_.reset();
    // The content may have become shorter than the old offset allows.
    setContentOffset(clampedOffset(contentOffset()));
    tile();
}

void UITableView::tile() {
    // Calls to the data source and delegate below can lead back here; a nested pass would change
    // visible_ and headers_ under the running loops.
    if (tiling_) return;
    tiling_ = true;
    // The bounds' origin follows the content offset, so this rectangle can be compared directly
    // with row and header frames.
    CGRect visibleRect = bounds();
    auto source = dataSource();
    auto delegate = tableDelegate();
    // Cells and headers that left the view go first, so that their cells can be reused.
    for (auto it = visible_.begin(); it != visible_.end();) {
        // Validity is checked first because an old path may no longer exist in the current
        // geometry.
        if (!isValid(it->first) || !rectForRowAtIndexPath(it->first).intersects(visibleRect)) {
            recycle(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (it->first >= numberOfSections() || !rectForHeaderInSection(it->first).intersects(visibleRect)) {
            it->second->removeFromSuperview();
            it = headers_.erase(it);
        } else {
            ++it;
        }
    }
    for (int s = 0; source && s < numberOfSections(); ++s) {
        auto& section = sections_[static_cast<std::size_t>(s)];
        CGRect headerRect = rectForHeaderInSection(s);
        if (section.headerHeight > 0 && headerRect.intersects(visibleRect) && !headers_.count(s)) {
            auto header = delegate ? delegate->viewForHeaderInSection(*this, s) : nullptr;
            if (header) {
                header->setFrame(headerRect);
            } else {
                // The title, 15 points in as the rows' texts.
                auto label = std::make_shared<UILabel>();
                label->setText(section.title);
                label->setFont(UIFont::boldSystemFontOfSize(15));
                label->setFrame(CGRectMake(headerRect.minX() + 15, headerRect.minY(),
                                           std::max(0.0, headerRect.width() - 30), headerRect.height()));
                header = label;
            }
            addSubview(header);
            headers_[s] = header;
        }
        for (int r = 0; r < static_cast<int>(section.rowY.size()); ++r) {
            NSIndexPath path{s, r};
            CGRect rect = rectForRowAtIndexPath(path);
            if (!rect.intersects(visibleRect) || visible_.count(path)) continue;
            auto cell = source->cellForRowAtIndexPath(*this, path);
            if (!cell) {
                Log::error("UITableView: the data source gave no cell");
                continue;
            }
            cell->setFrame(rect);
            cell->setNeedsLayout();  // its texts may have changed since it was last laid out
            // False when nothing is selected, since an empty optional equals no path.
            cell->setSelected(selected_ == path);
            // Put at the back, so that headers stay above the cells they overlap.
            insertSubview(cell, 0);
            // Recorded before willDisplayCell, so the delegate can already find the cell through
            // cellForRowAtIndexPath.
            visible_[path] = cell;
            if (delegate) delegate->willDisplayCell(*this, *cell, path);
        }
    }
    tiling_ = false;
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // A new width changes every row's frame: lay the rows out afresh.
    if (dataSource() && contentSize().width != frame().width())
        reloadData();
    else
        tile();
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath indexPath) const {
    if (!isValid(indexPath)) return CGRectZero;
    auto& section = sections_[static_cast<std::size_t>(indexPath.section)];
    auto row = static_cast<std::size_t>(indexPath.row);
    return CGRectMake(0, section.rowY[row], frame().width(), section.rowHeight[row]);
}

CGRect UITableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    auto& geometry = sections_[static_cast<std::size_t>(section)];
    return CGRectMake(0, geometry.headerY, frame().width(), geometry.headerHeight);
}

// Shared by deletion and insertion. The data source must already hold the changed rows: after
// deleting 2 of 10 it has to report 8, a change of -2. On a mismatch the error is logged and the
// table shows what the data source reports. The paths serve to drop the selection when its row is
// among those deleted.
void UITableView::updateRows(int expectedChange, const std::vector<NSIndexPath>& indexPaths) {
    int before = 0;
    // Counted before computeGeometry, which replaces the old row counts.
    for (int s = 0; s < numberOfSections(); ++s) before += numberOfRowsInSection(s);
    bool wasSelectedDeleted = expectedChange < 0 && selected_ &&
                              std::find(indexPaths.begin(), indexPaths.end(), *selected_) != indexPaths.end();
    if (wasSelectedDeleted) selected_.reset();
    for (auto& [path, cell] : visible_) recycle(cell);
    visible_.clear();
    computeGeometry();
    int after = 0;
    for (int s = 0; s < numberOfSections(); ++s) after += numberOfRowsInSection(s);
    if (after - before != expectedChange) {
        Log::error("UITableView: the data source's row count does not match the rows deleted or inserted");
    }
    if (selected_ && !isValid(*selected_)) selected_.reset();
    setContentOffset(clampedOffset(contentOffset()));
    tile();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation) {
    updateRows(-static_cast<int>(indexPaths.size()), indexPaths);
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths, UITableViewRowAnimation) {
    updateRows(static_cast<int>(indexPaths.size()), indexPaths);
}

// Works out an offset, then clamps it to the content. In a table 400 high at offset 0, a row from
// 440 to 484 gives 440 for Top, 262 for Middle and 84 for Bottom. None moves just far enough to
// show the row, here also 84, and not at all if it is fully in view.
void UITableView::scrollToRowAtIndexPath(NSIndexPath indexPath, UITableViewScrollPosition position, bool animated) {
    if (!isValid(indexPath)) return;
    CGRect rect = rectForRowAtIndexPath(indexPath);
    CGFloat height = frame().height();
    CGFloat y = contentOffset().y;
    switch (position) {
    case UITableViewScrollPosition::Top: y = rect.minY(); break;
    case UITableViewScrollPosition::Middle: y = rect.midY() - height / 2; break;
    case UITableViewScrollPosition::Bottom: y = rect.maxY() - height; break;
    case UITableViewScrollPosition::None:
        if (rect.minY() < y)
            y = rect.minY();
        else if (rect.maxY() > y + height)
            y = rect.maxY() - height;
        break;
    }
    setContentOffset(clampedOffset({contentOffset().x, y}), animated);
    // Tiles at once, so that after an unanimated scroll selectRowAtIndexPath can find the row's
    // cell.
    tile();
}

void UITableView::selectRowAtIndexPath(NSIndexPath indexPath, bool, UITableViewScrollPosition position) {
    if (!isValid(indexPath)) return;
    if (selected_) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false);
    }
    // Set before scrolling, so that a cell created by the scroll starts out selected. The delegate
    // is not told; tapRowAtIndexPath does that.
    selected_ = indexPath;
    if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(indexPath, position, false);
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true);
}

void UITableView::deselectRowAtIndexPath(NSIndexPath indexPath, bool) {
    if (selected_ != indexPath) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false);
}

// A tap brings the row into view, deselects another selected row and reports it, then selects the
// new row and reports that. Tapping the selected row again reports only the selection.
void UITableView::tapRowAtIndexPath(NSIndexPath indexPath) {
    if (!isValid(indexPath) || !allowsSelection_) return;
    // Holds the table for the whole call, since a delegate may release the last other reference to
    // it.
    auto keep = shared_from_this();
    scrollToRowAtIndexPath(indexPath, UITableViewScrollPosition::None, false);
    auto delegate = tableDelegate();
    if (selected_ && *selected_ != indexPath) {
        // Copied because deselectRowAtIndexPath resets selected_, and the delegate still needs the
        // old path.
        auto old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (delegate) delegate->didDeselectRowAtIndexPath(*this, old);
    }
    selectRowAtIndexPath(indexPath, false, UITableViewScrollPosition::None);
    if (delegate) delegate->didSelectRowAtIndexPath(*this, indexPath);
}

void UITableView::tapSectionIndexTitle(int index) {
    auto source = dataSource();
    if (!source || index < 0 || index >= static_cast<int>(indexTitles_.size())) return;
    // The data source maps index titles to sections, as the two need not match one to one, and its
    // answer is checked before use.
    int section = source->sectionForSectionIndexTitle(*this, indexTitles_[static_cast<std::size_t>(index)], index);
    if (section < 0 || section >= numberOfSections()) return;
    // Brings the section's header to the top; near the end of the content the clamp stops the
    // scroll earlier.
    setContentOffset(clampedOffset({contentOffset().x, rectForHeaderInSection(section).minY()}));
    tile();
}

}  // namespace platform
