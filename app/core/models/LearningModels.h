#pragma once
// The knowledge feature's records: lessons of a knowledge class, the sections
// (articles) of a lesson, and the exams the staff member has taken.

#include "app/core/models/ModelList.h"

#include <cstdint>
#include <optional>
#include <string>

// One lesson of a knowledge class.
struct LessonModel {
    std::optional<std::string> id;
    std::optional<std::string> firstClass;  // the knowledge class it belongs to
    std::optional<std::string> lessonName;
    std::optional<std::string> imgUrl;
    int64_t isBanner = 0;  // the server's banner mark; the recommended lessons come in a list of their own
    int64_t count = 0;     // number of lectures (sections)

    bool operator==(const LessonModel&) const = default;
};

// One page of a class's lessons, with the class's recommended lessons.
struct LessonListReply {
    ModelList<LessonModel> lessons;
    ModelList<LessonModel> recommended;
    Page page;
};

// One section (article) of a lesson: a web page with its readers' count.
struct SectionModel {
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> linkUrl;  // the section's web page
    std::optional<std::string> imgUrl;
    int64_t readerNum = 0;

    bool operator==(const SectionModel&) const = default;
};

// One exam the staff member has taken.
struct ExamResultModel {
    std::optional<std::string> paperTitle;
    std::optional<int64_t> questionNum;  // number of questions
    std::optional<std::string> createTime;
    std::optional<std::string> rightNum;  // number of right answers, as text
    std::optional<std::string> url;       // the exam's result page

    // The row's second line: the time, two blanks, "共" questions "题", one
    // blank, the result ("2016-03-08 09:30  共20题 18"). Missing parts read empty (0 questions).
    std::string getDesc() const;

    bool operator==(const ExamResultModel&) const = default;
};
