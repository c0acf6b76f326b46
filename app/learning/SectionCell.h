#pragma once
// A section row, 45 high: the section's title, its reader count ending 3
// points left of the eye icon, and a divider under it (white on the last row).

#include "app/core/models/LearningModels.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class SectionCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "SectionCell";
    static constexpr double kHeight = 45;

    // A cell with its subviews in place.
    static std::shared_ptr<SectionCell> make(const std::string& reuseIdentifier = kReuseIdentifier);
    explicit SectionCell(const std::string& reuseIdentifier = kReuseIdentifier);

    void configureCell(const std::shared_ptr<SectionModel>& section);
    void addLine();
    void removeLine();

    const std::shared_ptr<SectionModel>& sectionModel() const { return sectionModel_; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return countLabel_; }
    const std::shared_ptr<platform::UIImageView>& eyeImageView() const { return eyeImageView_; }
    const std::shared_ptr<platform::UIView>& line() const { return line_; }

private:
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> countLabel_;
    std::shared_ptr<platform::UIImageView> eyeImageView_;
    std::shared_ptr<platform::UIView> line_;
    std::shared_ptr<SectionModel> sectionModel_;
};
