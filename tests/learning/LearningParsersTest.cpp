// The lesson and section reading rules, and the exam row's text.

#include "app/core/parsers/ResponseParser.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-written JSON to the response parser and compares the resulting models field by field,
// with no server or screen involved. The lesson, section and exam lists are checked against the
// same conversions, in which odd or missing values become plain defaults instead of errors. One
// test stands apart and checks the line of text that an exam record builds from its own fields.
TEST(LessonParserTest, ReadsTextsAndCountsByTheCommonRules) {
    const JsonValue reply = JsonValue::parse(R"({"success":true,
        "lessonList":[{"id":15,"lessonName":null,"isBanner":true,"count":"12","firstClass":"首页"},
                      {"id":"a7","lessonName":"认识糖尿病","imgUrl":"https://h/s/1.jpg","isBanner":1,"count":3.7},
                      {"count":"abc"}],
        "recommendList":[{"id":9,"lessonName":"入门","isBanner":0,"count":" 4 "}],
        "page":{"currentPage":2,"hasNextPage":true,"totalCount":23}})");
    const LessonListReply lessons = ResponseParser::parseLessonList(reply);
    ASSERT_EQ(lessons.lessons.size(), 3u);
    // Numbers and texts are read across types: id 15 becomes "15", a null name becomes empty, true
    // becomes 1 and the text "12" becomes 12.
    EXPECT_EQ(*lessons.lessons[0], (LessonModel{"15", "首页", "", "", 1, 12}));
    // A fraction is cut off, not rounded, so 3.7 gives 3.
    EXPECT_EQ(*lessons.lessons[1], (LessonModel{"a7", "", "认识糖尿病", "https://h/s/1.jpg", 1, 3}));
    // An entry without usable values is kept as a lesson of defaults, so the list has as many
    // lessons as the reply.
    EXPECT_EQ(*lessons.lessons[2], (LessonModel{"", "", "", "", 0, 0}));
    // A recommended lesson is one of the recommended list, whatever its banner mark.
    ASSERT_EQ(lessons.recommended.size(), 1u);
    // Blanks around a number in a text do not matter: " 4 " is read as 4.
    EXPECT_EQ(*lessons.recommended[0], (LessonModel{"9", "", "入门", "", 0, 4}));
    EXPECT_EQ(lessons.page.currentPage, 2);
    EXPECT_TRUE(lessons.page.hasNextPage);
    EXPECT_EQ(lessons.page.totalCount, 23);
}

TEST(LessonParserTest, ListsThatAreMissingOrNotListsGiveNoLessons) {
    // An object is not taken for a list even though it holds something like a lesson, and a body
    // that is not JSON gives the same empty result as a missing list.
    for (const char* body : {R"({"success":true})", R"({"lessonList":null,"recommendList":"x"})",
                             R"({"lessonList":{"a":{"id":1}},"recommendList":7})", "not json"}) {
        const LessonListReply lessons = ResponseParser::parseLessonList(JsonValue::parse(body));
        EXPECT_TRUE(lessons.lessons.empty()) << body;
        EXPECT_TRUE(lessons.recommended.empty()) << body;
        EXPECT_EQ(lessons.page, Page()) << body;
    }
}

TEST(SectionParserTest, ReadsTextsAndReaderCountsByTheCommonRules) {
    const JsonValue reply = JsonValue::parse(R"({"success":true,"sectionList":[
        {"id":15,"title":null,"readerNum":"12"},
        {"id":"3","title":"第一节","linkUrl":"https://h/p","imgUrl":"https://h/i","readerNum":3.7},
        {"readerNum":true},{"readerNum":"abc"}]})");
    const ModelList<SectionModel> sections = ResponseParser::parseSectionList(reply);
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(*sections[0], (SectionModel{"15", "", "", "", 12}));
    EXPECT_EQ(*sections[1], (SectionModel{"3", "第一节", "https://h/p", "https://h/i", 3}));
    // A boolean counts as a number here, so true gives 1, while a text without a number gives 0.
    EXPECT_EQ(sections[2]->readerNum, 1);
    EXPECT_EQ(sections[3]->readerNum, 0);
    for (const char* body :
         {R"({"success":true,"sectionList":[]})", R"({"success":true})", R"({"sectionList":{"a":{"id":1}}})"}) {
        EXPECT_TRUE(ResponseParser::parseSectionList(JsonValue::parse(body)).empty()) << body;
    }
}

TEST(ExamResultModelTest, TheRowTextHasTwoBlanksAfterTheTimeAndOneBeforeTheResult) {
    ExamResultModel exam;
    exam.createTime = "2016-03-08 09:30";
    exam.questionNum = 20;
    exam.rightNum = "18";
    EXPECT_EQ(exam.getDesc(), "2016-03-08 09:30  共20题 18");
    exam.questionNum = -3;
    // The number goes into the text as it is, even when negative; no range is applied.
    EXPECT_EQ(exam.getDesc(), "2016-03-08 09:30  共-3题 18");
    // The blanks and fixed characters stay when the time and the result are empty, so the row text
    // is never an empty string.
    EXPECT_EQ(ExamResultModel().getDesc(), "  共0题 ");
}

TEST(ExamResultParserTest, ReadsEveryFieldOfARecord) {
    const JsonValue reply = JsonValue::parse(R"({"success":true,"operateList":[
        {"paperTitle":"测验","questionNum":"20","createTime":"2016-03-08 09:30","rightNum":18},
        {"questionNum":"20a"},{"questionNum":12.9,"url":"https://h/e"}],"page":{"currentPage":1}})");
    const PagedList<ExamResultModel> exams = ResponseParser::parseExamResultList(reply);
    ASSERT_EQ(exams.list.size(), 3u);
    // The two numbers are kept differently: questionNum is an integer, read from the text "20",
    // while rightNum is text, made from the number 18.
    EXPECT_EQ(*exams.list[0], (ExamResultModel{"测验", 20, "2016-03-08 09:30", "18", ""}));
    // A text has to be a number as a whole. "20a" gives 0, not the 20 it begins with.
    EXPECT_EQ(exams.list[1]->questionNum, 0);
    EXPECT_EQ(exams.list[2]->questionNum, 12);
    EXPECT_EQ(exams.list[2]->url, "https://h/e");
    EXPECT_EQ(exams.page.currentPage, 1);
}

}  // namespace
