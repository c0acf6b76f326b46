// Service records of the seeded patients, in the store of their member, and
// the member tags: the changeable ones (some carried, some not, one whose name
// holds "&", "+" and a blank) and the fixed ones the system sets.

#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDateFormatter.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <string>

namespace sandbox {

namespace {

const char* const kRecordsTable = R"(CREATE TABLE service_records (
    id INTEGER PRIMARY KEY,
    patient_id TEXT NOT NULL,
    branch_store_id TEXT NOT NULL,
    employee_user_id TEXT NOT NULL,
    create_date TEXT NOT NULL,  -- yyyyMMddHHmmss
    title TEXT NOT NULL,
    title_color TEXT NOT NULL,
    content TEXT NOT NULL,
    point INTEGER NOT NULL DEFAULT 0))";

const char* const kTagsTable = R"(CREATE TABLE member_tags (
    name TEXT PRIMARY KEY,
    content TEXT NOT NULL,
    changeable INTEGER NOT NULL,
    position INTEGER NOT NULL))";

const char* const kPatientTagsTable = R"(CREATE TABLE patient_member_tags (
    patient_id TEXT NOT NULL,
    tag_name TEXT NOT NULL,
    PRIMARY KEY (patient_id, tag_name)))";

void insertRecord(SeedContext& seed, const std::string& patientId, const std::string& branchStoreId,
                  const std::string& createDate, const char* title, const char* color, const char* content) {
    seed.database.execute(
        "INSERT INTO service_records (patient_id, branch_store_id, employee_user_id, create_date, title, title_color,"
        " content, point) VALUES (?1, ?2, '10001', ?3, ?4, ?5, ?6, 2)",
        {patientId, branchStoreId, createDate, std::string(title), std::string(color), std::string(content)});
}

// The same days of two months: the 5th (three records) and the 20th of the
// earlier month, the 3rd of the later one.
void insertTwoMonths(SeedContext& seed, const std::string& patientId, const std::string& earlierMonth,
                     const std::string& laterMonth) {
    insertRecord(seed, patientId, "1001", earlierMonth + "05093000", "血糖测量", "#2ac4fb", "空腹血糖6.8，嘱控制主食");
    insertRecord(seed, patientId, "1001", earlierMonth + "05101500", "用药指导", "#f96729", "二甲双胍随餐服用");
    insertRecord(seed, patientId, "1001", earlierMonth + "05163000", "健康宣教", "#7ed321", "讲解低血糖的识别和处理");
    insertRecord(seed, patientId, "1001", earlierMonth + "20143000", "血压测量", "#2ac4fb", "血压132/85");
    insertRecord(seed, patientId, "1001", laterMonth + "03110000", "回访", "#f5a623", "电话回访，餐后血糖平稳");
}

void insertRecordsAndTags(SeedContext& seed) {
    // December and the next January, for patient 30001.
    insertTwoMonths(seed, "30001", "201512", "201601");
    // The month before the one the database is made in, and that month, so
    // that a new sandbox has records near today.
    const platform::NSDate firstOfThisMonth = platform::NSCalendar::firstDayOfMonth(platform::NSDate::date());
    const platform::NSDateFormatter month("yyyyMM");
    const std::string thisMonth = month.stringFromDate(firstOfThisMonth);
    const std::string lastMonth = month.stringFromDate(platform::NSCalendar::dateByAddingMonths(firstOfThisMonth, -1));
    insertTwoMonths(seed, "30001", lastMonth, thisMonth);
    insertRecord(seed, "30003", "1001", "20160105080000", "血糖测量", "#2ac4fb", "餐后血糖9.2");
    // A record of another store's patient, kept by that store.
    insertRecord(seed, "30004", "1002", "20160105090000", "血压测量", "#2ac4fb", "血压120/80");

    seed.database.execute(
        "INSERT INTO member_tags (name, content, changeable, position) VALUES"
        " ('hypertension', '高血压', 1, 1), ('diabetes', '糖尿病', 1, 2), ('hyperlipidemia', '高血脂', 1, 3),"
        " ('diet&exercise + rest', '饮食&运动 + 休息', 1, 4), ('copd', '慢阻肺', 1, 5),"
        " ('senior', '老会员', 0, 6), ('insured', '医保', 0, 7), ('vip', '重点关注', 0, 8)");
    seed.database.execute(
        "INSERT INTO patient_member_tags (patient_id, tag_name) VALUES"
        " ('30001', 'diabetes'), ('30001', 'diet&exercise + rest'), ('30001', 'senior'), ('30001', 'insured'),"
        " ('30003', 'hypertension')");
}

const SeedRegistration registration(
    {"service-records", kFeatureData, {kRecordsTable, kTagsTable, kPatientTagsTable}, insertRecordsAndTags});

}  // namespace

}  // namespace sandbox
