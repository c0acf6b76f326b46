// Exam records, knowledge classes, lessons and sections, and the store and
// staff rankings.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"
#include "platform/foundation/Log.h"

// Turns learning and ranking replies into model lists. Each parser looks up its list by key in the
// reply; apart from the class names, which are checked as strings, the lists go through walkList,
// which makes one model per element and has a fill lambda copy the fields. The lenient reads of
// JsonValue mean a missing key leaves an empty text or 0 in the field and the element is still
// kept. Lessons and sections take arrays only, while exams and rankings also accept an object and
// walk its member values. The parsers share no state between calls.
PagedList<ExamResultModel> ResponseParser::parseExamResultList(const JsonValue& reply) {
    Page page = parsePage(reply);
    auto exams = walkList<ExamResultModel>(reply["operateList"], [](ExamResultModel& exam, const JsonValue& item) {
        exam.paperTitle = item["paperTitle"].stringValue();
        exam.questionNum = item["questionNum"].integerValue();
        exam.createTime = item["createTime"].stringValue();
        exam.rightNum = item["rightNum"].stringValue();
        exam.url = item["url"].stringValue();
    });
    return {std::move(exams), page};
}

// The result is all or nothing: either every element is a string and the names come back in reply
// order, or the caller gets an empty vector. An empty array also gives an empty vector, but
// without a warning.
std::vector<std::string> ResponseParser::parseFirstClassList(const JsonValue& reply) {
    JsonValue list = reply["firstClassList"];
    platform::Log::info("firstClassList: " + list.dump());
    // A missing key reads as null, so it takes this path too and is logged as a warning.
    if (list.kind() != JsonValue::Kind::Array) {
        platform::Log::warning("firstClassList is not a list of class names");
        return {};
    }
    std::vector<std::string> names;
    for (const JsonValue& element : list.arrayElements()) {
        if (element.kind() != JsonValue::Kind::String) {
            platform::Log::warning("firstClassList holds a value that is not a class name");
            // Names collected so far are dropped here: ["A", 3, "B"] gives no names, not "A"
            // alone. Checking the kind first matters because stringValue would turn the 3 into the
            // text "3".
            return {};
        }
        names.push_back(element.stringValue());
    }
    return names;
}

namespace {

// The lesson and section lists are read only when they are arrays.
JsonValue arrayOnly(const JsonValue& value) { return value.kind() == JsonValue::Kind::Array ? value : JsonValue(); }

// Without arrayOnly, walkList would take an object's member values as lessons. With it, an object
// becomes null and the list comes out empty.
ModelList<LessonModel> parseLessons(const JsonValue& list) {
    return walkList<LessonModel>(arrayOnly(list), [](LessonModel& lesson, const JsonValue& item) {
        lesson.id = item["id"].stringValue();
        lesson.firstClass = item["firstClass"].stringValue();
        lesson.lessonName = item["lessonName"].stringValue();
        lesson.imgUrl = item["imgUrl"].stringValue();
        // Read as an integer, so true, 1 and "1" in the reply all give 1.
        lesson.isBanner = item["isBanner"].integerValue();
        lesson.count = item["count"].integerValue();
    });
}

}  // namespace

// Both lists hold the same kind of lesson and share one fill routine. If either key is absent,
// that list is empty and the other is unaffected.
LessonListReply ResponseParser::parseLessonList(const JsonValue& reply) {
    return {parseLessons(reply["lessonList"]), parseLessons(reply["recommendList"]), getPage(reply)};
}

ModelList<SectionModel> ResponseParser::parseSectionList(const JsonValue& reply) {
    return walkList<SectionModel>(arrayOnly(reply["sectionList"]), [](SectionModel& section, const JsonValue& item) {
        section.id = item["id"].stringValue();
        section.title = item["title"].stringValue();
        section.imgUrl = item["imgUrl"].stringValue();
        section.linkUrl = item["linkUrl"].stringValue();
        section.readerNum = item["readerNum"].integerValue();
    });
}

ModelList<StoreRankModel> ResponseParser::parseStoreRankList(const JsonValue& reply) {
    // Counts within one call, so ranks start again at 1 for every reply. The lambda may hold it by
    // reference because walkList finishes all fills before it returns.
    int64_t place = 0;
    return walkList<StoreRankModel>(reply["branchStoreStatList"],
                                    [&place](StoreRankModel& store, const JsonValue& item) {
                                        store.branchStoreId = item["branchStoreId"].stringValue();
                                        store.branchStoreName = item["branchStoreName"].stringValue();
                                        store.count = item["count"].integerValue();
                                        // The rank is the position in the reply, not computed from
                                        // count: counts 9, 9, 4 get ranks 1, 2, 3, so equal counts
                                        // still get different ranks.
                                        store.rank = ++place;
                                    });
}

ModelList<EmployeeRankModel> ResponseParser::parseEmployeeRankList(const JsonValue& reply) {
    // Same numbering as for the stores: raised before use, so the first employee gets 1, and the
    // order of the reply decides the rank.
    int64_t place = 0;
    return walkList<EmployeeRankModel>(reply["employeeStatList"],
                                       [&place](EmployeeRankModel& employee, const JsonValue& item) {
                                           employee.userId = item["userId"].stringValue();
                                           employee.realName = item["realName"].stringValue();
                                           employee.count = item["count"].integerValue();
                                           employee.rank = ++place;
                                       });
}
