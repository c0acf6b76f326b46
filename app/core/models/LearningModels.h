#pragma once
// One exam the staff member has taken.

#include <cstdint>
#include <optional>
#include <string>

struct ExamResultModel {
    std::optional<std::string> paperTitle;
    std::optional<int64_t> questionNum;  // number of questions
    std::optional<std::string> createTime;
    std::optional<std::string> rightNum;  // number of right answers, as text
    std::optional<std::string> url;       // the exam's result page

    bool operator==(const ExamResultModel&) const = default;
};
