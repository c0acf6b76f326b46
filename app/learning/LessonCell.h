#pragma once
// A lesson row, 63 high: the lesson's picture, its name and "共N讲", and a
// divider under it (white on the last row, so that it shows none).

#include "app/core/models/LearningModels.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class LessonCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "LessonCell";
    static constexpr double kHeight = 63;

    // A cell with its subviews in place.
    static std::shared_ptr<LessonCell> make(const std::string& reuseIdentifier = kReuseIdentifier);
    explicit LessonCell(const std::string& reuseIdentifier = kReuseIdentifier);

    void configureCell(const std::shared_ptr<LessonModel>& lesson);
    void addLine();
    void removeLine();

    const std::shared_ptr<LessonModel>& lessonModel() const { return lessonModel_; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return countLabel_; }
    const std::shared_ptr<platform::UIView>& line() const { return line_; }
    const std::shared_ptr<platform::UIImageView>& imgView() const { return imgView_; }

private:
    std::shared_ptr<platform::UILabel> titleLabel_;
    std::shared_ptr<platform::UILabel> countLabel_;
    std::shared_ptr<platform::UIView> line_;
    std::shared_ptr<platform::UIImageView> imgView_;
    std::shared_ptr<LessonModel> lessonModel_;
};
