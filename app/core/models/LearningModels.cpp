/*
 * Builds an exam result's one-line description; absent texts become empty and an absent question
 * count becomes 0.
 */
#include "app/core/models/LearningModels.h"

#include "app/ui/util/TextConstants.h"

std::string ExamResultModel::getDesc() const {
    return createTime.value_or("") + "  " + TextConstants::total() + std::to_string(questionNum.value_or(0)) +
           TextConstants::unitQuestion() + " " + rightNum.value_or("");
}
