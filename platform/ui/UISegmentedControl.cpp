/*
 * Keeps a list of titles and the index of the selected one, or noSegment. A touch becomes a
 * segment index in tapped and goes on to tapSegment, the one place that sends value-changed; the
 * other methods change state silently.
 */
#include "platform/ui/UISegmentedControl.h"

#include <algorithm>

namespace platform {

std::string UISegmentedControl::titleForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? titles_[static_cast<std::size_t>(index)] : "";
}

void UISegmentedControl::setTitle(std::string title, int index) {
    if (index >= 0 && index < numberOfSegments()) titles_[static_cast<std::size_t>(index)] = std::move(title);
}

void UISegmentedControl::insertSegmentWithTitle(std::string title, int index) {
    index = std::clamp(index, 0, numberOfSegments());
    titles_.insert(titles_.begin() + index, std::move(title));
    // The selection stays with its title: with segment 1 selected, inserting at 0 makes it 2.
    // noSegment is below the clamped index and stays as it is.
    if (selected_ >= index) ++selected_;
}

void UISegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = noSegment;
}

void UISegmentedControl::setSelectedSegmentIndex(int index) {
    // An index out of range clears the selection, whereas tapSegment ignores one.
    selected_ = (index >= 0 && index < numberOfSegments()) ? index : noSegment;
}

void UISegmentedControl::tapSegment(int index) {
    if (!isEnabled() || index < 0 || index >= numberOfSegments()) return;
    selected_ = index;
    sendActionsForControlEvents(UIControlEvents::ValueChanged);
}

void UISegmentedControl::tapped(CGPoint location) {
    if (numberOfSegments() == 0 || bounds().width() <= 0) return;
    const double width = bounds().width() / numberOfSegments();
    // Three segments over 300 points are 100 wide: x 250 gives 2, and x 300 gives 3, clamped to 2.
    tapSegment(std::clamp(static_cast<int>((location.x - bounds().minX()) / width), 0, numberOfSegments() - 1));
}

std::string UISegmentedControl::screenText() const {
    std::string text;
    for (int i = 0; i < numberOfSegments(); ++i) {
        if (i > 0) text += " | ";
        text +=
            i == selected_ ? "[" + titles_[static_cast<std::size_t>(i)] + "]" : titles_[static_cast<std::size_t>(i)];
    }
    return text;
}

}  // namespace platform
