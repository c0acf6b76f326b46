/*
 * Answers questions about rows from the weakly held data source and keeps one selected row per
 * component. Code selects through selectRow, and pickRow adds the delegate call on top of it. When
 * the data shrinks, stored selections stay as they were until reloadAllComponents brings them back
 * in range.
 */
#include "platform/ui/UIPickerView.h"

#include <algorithm>

namespace platform {

int UIPickerView::numberOfComponents() const {
    auto source = dataSource();
    return source ? std::max(0, source->numberOfComponentsInPickerView(const_cast<UIPickerView&>(*this))) : 0;
}

int UIPickerView::numberOfRowsInComponent(int component) const {
    auto source = dataSource();
    if (!source || component < 0 || component >= numberOfComponents()) return 0;
    return std::max(0, source->numberOfRowsInComponent(const_cast<UIPickerView&>(*this), component));
}

std::string UIPickerView::titleForRow(int row, int component) const {
    auto d = delegate();
    return d ? d->titleForRow(const_cast<UIPickerView&>(*this), row, component) : "";
}

void UIPickerView::selectRow(int row, int component, bool) {
    if (component < 0 || row < 0 || row >= numberOfRowsInComponent(component)) return;
    // Grows on demand: a first selection in component 2 also gives components 0 and 1 an entry at
    // row 0.
    if (selected_.size() <= static_cast<std::size_t>(component))
        selected_.resize(static_cast<std::size_t>(component) + 1, 0);
    selected_[static_cast<std::size_t>(component)] = row;
}

int UIPickerView::selectedRowInComponent(int component) const {
    // -1 means there is no row to select, while a component with rows but no stored choice reads
    // as row 0.
    if (component < 0 || numberOfRowsInComponent(component) == 0) return -1;
    return static_cast<std::size_t>(component) < selected_.size() ? selected_[static_cast<std::size_t>(component)] : 0;
}

void UIPickerView::reloadAllComponents() {
    selected_.resize(static_cast<std::size_t>(numberOfComponents()), 0);
    for (std::size_t c = 0; c < selected_.size(); ++c) {
        // With 3 rows left, a selection of 5 becomes 2. With none, the inner max keeps the upper
        // bound at 0, because clamp needs its bounds in order.
        selected_[c] = std::clamp(selected_[c], 0, std::max(0, numberOfRowsInComponent(static_cast<int>(c)) - 1));
    }
}

void UIPickerView::pickRow(int row, int component) {
    // Checked here as well because selectRow refuses silently, and the delegate must not hear of a
    // refused row.
    if (component < 0 || row < 0 || row >= numberOfRowsInComponent(component)) return;
    selectRow(row, component);
    if (auto d = delegate()) d->didSelectRow(*this, row, component);
}

std::string UIPickerView::screenText() const {
    std::string text;
    for (int c = 0; c < numberOfComponents(); ++c) {
        if (c > 0) text += " ";
        int row = selectedRowInComponent(c);
        text += row < 0 ? "-" : titleForRow(row, c);
    }
    return text;
}

}  // namespace platform
