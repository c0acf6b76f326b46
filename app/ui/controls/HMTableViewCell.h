#pragma once
// A plain 45-point table row with a title and a separator; its views are
// built by applyStyle (once: running it again adds a second set).

#include "app/ui/controls/HMLabel.h"

#include "platform/foundation/PlistValue.h"
#include "platform/ui/UITableViewCell.h"

#include <vector>

enum class HMTableViewCellStyle { Style_1 };

class HMTableViewCell : public platform::UITableViewCell {
public:
    // A platform cell of the style and reuse identifier; no views of its own yet.
    HMTableViewCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
        : UITableViewCell(style, std::move(reuseIdentifier)) {}

    std::shared_ptr<HMLabel> title1;
    std::shared_ptr<HMLabel> title2;
    std::shared_ptr<platform::UIView> arrow;
    std::shared_ptr<platform::UIView> line;
    HMTableViewCellStyle clStyle = HMTableViewCellStyle::Style_1;

    void applyStyle();
    void style1();
    // The title shows the text form of the first value.
    void setData(const std::vector<platform::PlistValue>& data);
    // Paints the separator white; the row keeps its height.
    void removeLine();

    std::string typeName() const override { return "HMTableViewCell"; }
};
