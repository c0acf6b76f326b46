#pragma once
// One row of the points history: what the points were for, the date as the
// server wrote it, and on the right the signed figure ("+20积分").

#include "app/core/models/PointModels.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

class PointCell : public platform::UITableViewCell {
public:
    explicit PointCell(const std::string& reuseIdentifier);
    // A cell with its views (views join their parent only once it is shared).
    static std::shared_ptr<PointCell> make(const std::string& reuseIdentifier);

    // Fills the row; none changes nothing.
    void configureCell(const std::shared_ptr<PointModel>& point);
    // Paints the separator white.
    void removeLine();

    std::shared_ptr<platform::UILabel> lableContent;
    std::shared_ptr<platform::UILabel> lableDate;
    std::shared_ptr<platform::UILabel> lablePoint;
    std::shared_ptr<platform::UIView> line;

private:
    void build();
};
