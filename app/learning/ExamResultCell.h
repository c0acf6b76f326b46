#pragma once
// An exam row, 50 high: the paper's title, and below it the time, the
// number of questions and the result; a thin line at the bottom.

#include "app/core/models/LearningModels.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITableViewCell.h"

#include <memory>

class ExamResultCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ExamResultCell";
    static constexpr double kHeight = 50;

    // A cell with its subviews in place.
    static std::shared_ptr<ExamResultCell> make(const std::string& reuseIdentifier = kReuseIdentifier);
    explicit ExamResultCell(const std::string& reuseIdentifier = kReuseIdentifier);

    void setExamResult(const std::shared_ptr<ExamResultModel>& exam);

    const std::shared_ptr<platform::UILabel>& labelExamName() const { return labelExamName_; }
    const std::shared_ptr<platform::UILabel>& labelDesc() const { return labelDesc_; }

private:
    std::shared_ptr<platform::UILabel> labelExamName_;
    std::shared_ptr<platform::UILabel> labelDesc_;
    std::shared_ptr<platform::UIView> line_;
};
