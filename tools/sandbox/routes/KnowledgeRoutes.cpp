// The knowledge classes, their lessons and the lessons' sections, the staff
// member's own exam records, and the small web pages of sections and exams.

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/Paging.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <limits>
#include <string>

namespace sandbox {

namespace {

// The row must carry the computed "count" column besides the table's own, so it has to come from a
// query like the one in lessonRecords. The recommended flag is sent under the name "isBanner".
nlohmann::json lessonRecord(const SqlRow& lesson, const RouteContext& context) {
    return {
        {"id", lesson.integer("id")},
        {"firstClass", lesson.text("first_class")},
        {"lessonName", lesson.text("lesson_name")},
        {"imgUrl", imageAddress(lesson.text("img_name"), context.imageBaseURL)},
        {"isBanner", lesson.integer("recommended")},
        {"count", lesson.integer("count")},
    };
}

// The lessons the query finds, with their section counts.
nlohmann::json lessonRecords(RouteContext& context, const std::string& where, const std::vector<SqlValue>& values) {
    nlohmann::json lessons = nlohmann::json::array();
    // The where text becomes part of the SQL and may go on with ORDER BY and LIMIT. It must
    // therefore be fixed text with placeholders, and anything from a request belongs in values.
    // The subquery counts per lesson, so a lesson without sections is still found, with count 0.
    for (const SqlRow& lesson : context.database.query(
             "SELECT l.*, (SELECT COUNT(*) FROM knowledge_sections s WHERE s.lesson_id = l.id) AS count"
             " FROM knowledge_lessons l WHERE " +
                 where,
             values)) {
        lessons.push_back(lessonRecord(lesson, context));
    }
    return lessons;
}

// Ids start at 1. A missing or unusable value leaves as an exception, which pageId relies on.
std::int64_t requireId(const SandboxRequest& request, const std::string& key) {
    return request.requiredQueryInteger(key, 1, std::numeric_limits<std::int64_t>::max());
}

// The page's "id"; 0 (no such row) when it is missing or no number.
std::int64_t pageId(const SandboxRequest& request) {
    // The web pages answer a bad id with their own 404 page, so the ReplyError is caught here
    // instead of becoming an API error. Other exceptions pass through.
    try {
        return requireId(request, "id");
    } catch (const ReplyError&) {
        return 0;
    }
}

void addKnowledgeRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/articles/knowledge/firstClass", [](const SandboxRequest& request, RouteContext& context) {
        // The returned staff member is not needed; the call is made so that a request without a
        // valid sign-in ends here.
        requireSignedInStaff(request, context);
        nlohmann::json names = nlohmann::json::array();
        for (const SqlRow& row : context.database.query("SELECT name FROM knowledge_classes ORDER BY position")) {
            names.push_back(row.text("name"));
        }
        return successReply({{"firstClassList", names}});
    });

    // The class's lessons, paged, and the class's recommended lessons with every page.
    routes.add("GET", "/articles/knowledge/lessons", [](const SandboxRequest& request, RouteContext& context) {
        requireSignedInStaff(request, context);
        const std::string firstClass = request.requiredQuery("firstClass");
        const PageRequest paging = requirePage(request);
        // The condition must stay the same as that of lessonList below, or the page record would
        // not fit the list. With 12 ordinary and 2 recommended lessons the total is 12.
        const std::int64_t total =
            context.database
                .query("SELECT COUNT(*) AS n FROM knowledge_lessons WHERE first_class = ?1 AND recommended = 0",
                       {firstClass})[0]
                .integer("n");
        // Only the ordinary lessons follow the paging. The recommended ones are sent in full each
        // time and are not part of the total.
        return successReply({
            {"lessonList", lessonRecords(context, "first_class = ?1 AND recommended = 0 ORDER BY id LIMIT ?2 OFFSET ?3",
                                         {firstClass, paging.size, paging.offset()})},
            {"recommendList", lessonRecords(context, "first_class = ?1 AND recommended = 1 ORDER BY id", {firstClass})},
            {"page", pageRecord(paging, total)},
        });
    });

    routes.add("GET", "/articles/knowledge/sections", [](const SandboxRequest& request, RouteContext& context) {
        requireSignedInStaff(request, context);
        const std::int64_t lessonId = requireId(request, "lessonId");
        // This separates an unknown lesson, which is a 404, from a known lesson without sections,
        // which gets an empty list.
        if (context.database.query("SELECT id FROM knowledge_lessons WHERE id = ?1", {lessonId}).empty()) {
            throw ReplyError(ErrorCode::notFound, "no such lesson");
        }
        nlohmann::json sections = nlohmann::json::array();
        for (const SqlRow& section :
             context.database.query("SELECT * FROM knowledge_sections WHERE lesson_id = ?1 ORDER BY id", {lessonId})) {
            // The id at the end of linkUrl is what the section page reads back through pageId. The
            // image address is sent empty for each section.
            sections.push_back({
                {"id", section.integer("id")},
                {"title", section.text("title")},
                {"linkUrl", context.pageBaseURL + "/sections?id=" + section.text("id")},
                {"imgUrl", ""},
                {"readerNum", section.integer("reader_num")},
            });
        }
        return successReply({{"sectionList", sections}});
    });

    // The staff member's own records only.
    routes.add("GET", "/exam/user/operateData", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        // Once the sent userId has passed, the queries use staff.userId(), so the rows depend on
        // the sign-in and not on the request's text.
        requireOwnRecord(staff, request.requiredQuery("userId"));
        const PageRequest paging = requirePage(request);
        const std::int64_t total =
            context.database.query("SELECT COUNT(*) AS n FROM exam_records WHERE user_id = ?1", {staff.userId()})[0]
                .integer("n");
        nlohmann::json exams = nlohmann::json::array();
        for (const SqlRow& exam :
             context.database.query("SELECT * FROM exam_records WHERE user_id = ?1 ORDER BY id LIMIT ?2 OFFSET ?3",
                                    {staff.userId(), paging.size, paging.offset()})) {
            // The url is empty for a record without a page. The exam page below asks for has_page
            // = 1 too, so the two must keep the same condition. rightNum is sent as text,
            // questionNum as a number.
            exams.push_back({
                {"paperTitle", exam.text("paper_title")},
                {"questionNum", exam.integer("question_num")},
                {"createTime", exam.text("create_time")},
                {"rightNum", exam.text("right_num")},
                {"url", exam.integer("has_page") ? context.pageBaseURL + "/exams?id=" + exam.text("id") : ""},
            });
        }
        return successReply({{"operateList", exams}, {"page", pageRecord(paging, total)}});
    });

    routes.addOutside("/sandbox-pages/sections", [](const SandboxRequest& request, RouteContext& context) {
        auto rows =
            context.database.query("SELECT title, reader_num FROM knowledge_sections WHERE id = ?1", {pageId(request)});
        // A missing or malformed id arrives as 0 and ends here like an unknown one.
        if (rows.empty()) return webPage(404, "no such section", "");
        return webPage(200, rows[0].text("title"), "本节已有 " + rows[0].text("reader_num") + " 人阅读。");
    });
    routes.addOutside("/sandbox-pages/exams", [](const SandboxRequest& request, RouteContext& context) {
        // The has_page condition makes a record without a page look the same as one that does not
        // exist.
        auto rows =
            context.database.query("SELECT * FROM exam_records WHERE id = ?1 AND has_page = 1", {pageId(request)});
        if (rows.empty()) return webPage(404, "no such exam", "");
        return webPage(200, rows[0].text("paper_title"),
                    "共" + rows[0].text("question_num") + "题，答对 " + rows[0].text("right_num") + " 题。");
    });
}

// As the object is constructed during static initialisation, the routes are handed over without a
// call elsewhere in this file.
const RouteRegistration registered("knowledge", addKnowledgeRoutes);

}  // namespace

}  // namespace sandbox
