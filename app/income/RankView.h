#pragma once
// One row of a ranking, 50 points high: the place in a 70-point column at the
// left, the name after it, and at the right the figure and its unit, over a
// separator 15 points in from each side. A colour, when given, paints all
// four texts. The owner adds the row's action.

#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"

#include <memory>
#include <string>

class RankView : public HMButton {
public:
    static std::shared_ptr<RankView> initWithRank(const std::string& rank, const std::string& name,
                                                  const std::string& count, const std::string& unit,
                                                  const std::shared_ptr<platform::UIColor>& color);

    void removeLine() { line_->setHidden(true); }
    void showLine() { line_->setHidden(false); }

    std::shared_ptr<HMLabel> labelRank;
    std::shared_ptr<HMLabel> labelName;
    std::shared_ptr<HMLabel> labelCount;
    std::shared_ptr<HMLabel> labelUnit;

    std::string typeName() const override { return "RankView"; }

private:
    void build(const std::string& rank, const std::string& name, const std::string& count, const std::string& unit,
               const std::shared_ptr<platform::UIColor>& color);

    std::shared_ptr<platform::UIView> line_;
};
