// The knowledge classes with their lessons (some recommended), the sections
// of each lesson, and the exam records of the demonstration account.

#include "tools/sandbox/SandboxSeeds.h"

#include <string>

namespace sandbox {

namespace {

// Creates the tables of classes, lessons, sections and exam records and fills them. Lessons go in
// through addLesson, which also writes their sections, while the exam records are attached to the
// demonstration account by a lookup in employees. A lesson names its class by text, not by
// position, and no foreign key guards this, so a renamed class must be changed in both places.
const char* const kClassesTable = R"(CREATE TABLE knowledge_classes (
    position INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE))";

// img_name: the picture's stored address ("sandbox-image:s/lesson-1.png"), or empty.
const char* const kLessonsTable = R"(CREATE TABLE knowledge_lessons (
    id INTEGER PRIMARY KEY,
    first_class TEXT NOT NULL,
    lesson_name TEXT NOT NULL,
    img_name TEXT NOT NULL DEFAULT '',
    recommended INTEGER NOT NULL DEFAULT 0))";

const char* const kSectionsTable = R"(CREATE TABLE knowledge_sections (
    id INTEGER PRIMARY KEY,
    lesson_id INTEGER NOT NULL,
    title TEXT NOT NULL,
    reader_num INTEGER NOT NULL DEFAULT 0))";

// has_page: whether the record has a result page.
const char* const kExamsTable = R"(CREATE TABLE exam_records (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    paper_title TEXT NOT NULL,
    question_num INTEGER NOT NULL,
    create_time TEXT NOT NULL,
    right_num TEXT NOT NULL,
    has_page INTEGER NOT NULL DEFAULT 1))";

// Inserts one lesson and its sections, numbered from 1; a count of 0 leaves the lesson without
// any.
void addLesson(SeedContext& seed, const std::string& firstClass, const std::string& name, const std::string& imgName,
               bool recommended, int sections) {
    seed.database.execute(
        "INSERT INTO knowledge_lessons (first_class, lesson_name, img_name, recommended) VALUES (?1, ?2, ?3, ?4)",
        {firstClass, name, imgName, std::int64_t{recommended ? 1 : 0}});
    // Read before the loop, because each section insert changes the last row id.
    const std::int64_t lesson = seed.database.lastInsertRowId();
    for (int number = 1; number <= sections; ++number) {
        // The reader number is made up from both ids and stays between 0 and 299: lesson 1,
        // section 3 gives 37 + 33 = 70.
        seed.database.execute(
            "INSERT INTO knowledge_sections (lesson_id, title, reader_num) VALUES (?1, ?2, ?3)",
            {lesson, name + " 第" + std::to_string(number) + "节", std::int64_t{(lesson * 37 + number * 11) % 300}});
    }
}

void insertKnowledge(SeedContext& seed) {
    seed.database.execute(
        "INSERT INTO knowledge_classes (position, name) VALUES (1, '首页'), (2, '糖尿病'), (3, '高血压')");
    const std::string pictures = "sandbox-image:s/lesson-";
    addLesson(seed, "首页", "慢病管理入门", pictures + "r1.png", true, 3);
    // The empty picture name gives the lists a recommended lesson without an image.
    addLesson(seed, "首页", "药师沟通技巧", "", true, 2);
    addLesson(seed, "首页", "合理用药指南", pictures + "r3.png", true, 4);
    // These 23 bring the first class to 26 lessons. The section count cycles through 2, 3, 4 and
    // 1.
    for (int number = 1; number <= 23; ++number) {
        addLesson(seed, "首页", "药学基础 第" + std::to_string(number) + "课",
                  pictures + std::to_string(number) + ".png", false, 1 + number % 4);
    }
    const char* const diabetes[] = {"认识糖尿病", "血糖监测", "胰岛素的使用", "糖尿病饮食"};
    for (const char* name : diabetes) addLesson(seed, "糖尿病", name, pictures + "d.png", false, 3);
    const char* const hypertension[] = {"认识高血压", "降压药物", "家庭血压测量"};
    for (const char* name : hypertension) addLesson(seed, "高血压", name, pictures + "h.png", false, 3);

    // The demonstration account's exams, the newest first; the fifth has no result page.
    for (int number = 1; number <= 13; ++number) {
        // Day and title number both fall as the loop runs: the first record is the 27th with
        // number 13, the last the 15th with number 1.
        const int day = 28 - number;
        // Selecting from employees supplies the user id and writes nothing if the account is
        // missing. The right answers, 12 + number % 9, range from 12 to 20 and so never exceed the
        // 20 questions.
        seed.database.execute(
            "INSERT INTO exam_records (user_id, paper_title, question_num, create_time, right_num, has_page)"
            " SELECT user_id, ?2, ?3, ?4, ?5, ?6 FROM employees WHERE user_name = ?1",
            {seed.demoAccount.phone, "药学知识测验 第" + std::to_string(14 - number) + "期", std::int64_t{20},
             "2026-11-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + " 09:30",
             std::to_string(12 + number % 9), std::int64_t{number == 5 ? 0 : 1}});
    }
}

const SeedRegistration registration(
    {"knowledge", kFeatureData, {kClassesTable, kLessonsTable, kSectionsTable, kExamsTable}, insertKnowledge});

}  // namespace

}  // namespace sandbox
