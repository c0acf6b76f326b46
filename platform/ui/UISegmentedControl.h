#pragma once
// A row of segments, one of them selected.

#include "platform/ui/UIControl.h"

#include <vector>

namespace platform {

class UISegmentedControl : public UIControl {
public:
    static constexpr int noSegment = -1;
    explicit UISegmentedControl(std::vector<std::string> titles = {}) : titles_(std::move(titles)) {}

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::string titleForSegmentAtIndex(int index) const;
    void setTitle(std::string title, int index);
    void insertSegmentWithTitle(std::string title, int index);
    void removeAllSegments();
    int selectedSegmentIndex() const { return selected_; }
    // Selects without sending value-changed, as code does on the platform.
    void setSelectedSegmentIndex(int index);
    std::shared_ptr<UIColor> tintColor;

    // A user's tap on a segment: selects it and sends value-changed.
    void tapSegment(int index);

    std::string screenKind() const override { return "segments"; }
    // The titles, the selected one in brackets.
    std::string screenText() const override;
    std::string typeName() const override { return "UISegmentedControl"; }

protected:
    // The segments share the width equally.
    void tapped(CGPoint location) override;

private:
    std::vector<std::string> titles_;
    int selected_ = noSegment;
};

}  // namespace platform
