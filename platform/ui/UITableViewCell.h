/*
 * Declares the view that shows one table row, with parts that stay null until their getter is
 * called. The style is fixed at construction and steers both the detail label's font and the
 * layout, while accessory, selection and reuse identifier can change at any time. A table pools
 * cells by reuse identifier, so state set for one row stays on the cell until prepareForReuse or
 * the next user of the cell changes it.
 */
#pragma once
// A row of a table view. Its labels and image view are made on first use,
// inside the content view.

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace platform {

// The cell's own code tells only Subtitle apart; Default, Value1 and Value2 are laid out alike,
// with the detail text at the right.
enum class UITableViewCellStyle { Default, Value1, Value2, Subtitle };
// The layout asks only whether this is None: another value reserves room at the right edge but
// creates no view.
enum class UITableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class UITableViewCellSelectionStyle { None, Blue, Gray, Default };

class UITableViewCell : public UIView {
public:
    explicit UITableViewCell(UITableViewCellStyle style = UITableViewCellStyle::Default,
                             std::string reuseIdentifier = "")
        : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // This getter and the three below create what they return, so calling one merely to test for a
    // part adds that part to the cell.
    std::shared_ptr<UIView> contentView();
    std::shared_ptr<UILabel> textLabel();
    std::shared_ptr<UILabel> detailTextLabel();
    std::shared_ptr<UIImageView> imageView();
    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type) { accessoryType_ = type; }
    std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    // The base version only stores the flag and ignores animated; a subclass that shows selection
    // overrides it.
    virtual void setSelected(bool selected, bool animated = false);
    // Called when the table hands the cell out again; subclasses reset here.
    virtual void prepareForReuse() {}

    void setFrame(CGRect frame) override;
    // Places the standard image and labels by the style, 15 points in.
    void layoutSubviews() override;
    std::string typeName() const override { return "UITableViewCell"; }

private:
    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryType::None;
    // A child of the cell, not of the content view, and placed by the layout even when
    // accessoryType_ is None.
    std::shared_ptr<UIView> accessoryView_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyle::Default;
    bool selected_ = false;
};

}  // namespace platform
