// The member-messaging side of the branch stores: the large tag types with
// their member tags and which members carry them, the reminder texts, the
// patient-education articles with their classes, and the mass sends the
// staff members made (with the text messages they cost).

#include "tools/sandbox/SandboxSeeds.h"

#include <iterator>

namespace sandbox {

namespace {

// Creates the messaging tables and fills all but msg_mass_sends, which starts empty. The tags form
// a chain: a tag type belongs to a store, a tag to a tag type, and msg_member_tags joins tags to
// members, so a tag's store is found only through its type. insertMessagingData adds the rows in
// that order, parents before the rows that refer to them. The members themselves come from the
// member seeds, whose user ids are written out here.
const char* const kSchema[] = {
    R"(CREATE TABLE msg_tag_types (
        id INTEGER PRIMARY KEY,
        branch_store_id TEXT NOT NULL,
        content TEXT NOT NULL,
        position INTEGER NOT NULL))",
    R"(CREATE TABLE msg_tags (
        type TEXT PRIMARY KEY,
        tag_type_id INTEGER NOT NULL REFERENCES msg_tag_types(id),
        content TEXT NOT NULL,
        position INTEGER NOT NULL,
        all_members INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE msg_member_tags (
        member_user_id INTEGER NOT NULL REFERENCES members(user_id),
        type TEXT NOT NULL REFERENCES msg_tags(type),
        PRIMARY KEY (member_user_id, type)))",
    R"(CREATE TABLE msg_remind_texts (
        id INTEGER PRIMARY KEY,
        branch_store_id TEXT NOT NULL,
        type INTEGER,
        content TEXT NOT NULL))",
    R"(CREATE TABLE msg_articles (
        id INTEGER PRIMARY KEY,
        first_class TEXT NOT NULL,
        class_position INTEGER NOT NULL,
        second_class TEXT NOT NULL DEFAULT '',
        title TEXT NOT NULL,
        summary TEXT NOT NULL,
        content TEXT NOT NULL DEFAULT '',
        img_url TEXT,
        link TEXT NOT NULL,
        deliver_date TEXT NOT NULL,
        reader_num INTEGER NOT NULL DEFAULT 0,
        tag TEXT NOT NULL DEFAULT ''))",
    R"(CREATE TABLE msg_mass_sends (
        id INTEGER PRIMARY KEY,
        employee_user_id INTEGER NOT NULL,
        branch_store_id TEXT NOT NULL,
        type INTEGER NOT NULL,
        message_id TEXT NOT NULL,
        tag TEXT NOT NULL DEFAULT '',
        user_ids TEXT NOT NULL DEFAULT '',
        recipients INTEGER NOT NULL,
        send_sms INTEGER NOT NULL,
        user_data TEXT NOT NULL,
        sent_at INTEGER NOT NULL))",
};

void insertMessagingData(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    // Ids are unique across the stores, while position starts again at 1 in each store. Type 3
    // gets no tags below, which gives an example of an empty type.
    db.execute(
        "INSERT INTO msg_tag_types (id, branch_store_id, content, position) VALUES"
        " (1, '1001', '会员分组', 1), (2, '1001', '慢病标签', 2), (3, '1001', '活动标签', 3),"
        " (4, '1002', '会员分组', 1)");
    // The first tag of a store's first type stands for all its members.
    db.execute(
        "INSERT INTO msg_tags (type, tag_type_id, content, position, all_members) VALUES"
        " ('100', 1, '全部会员', 1, 1), ('101', 1, 'VIP会员', 2, 0),"
        " ('201', 2, '糖尿病', 1, 0), ('202', 2, '高血压', 2, 0), ('203', 2, '高血脂', 3, 0),"
        " ('400', 4, '全部会员', 1, 1), ('401', 4, '糖尿病', 2, 0)");
    // No rows name the tags 100 and 400, because their all_members flag stands in for them. 20001
    // and 20002 carry two tags each, and nobody carries 203. 20003 is a member of store 1002, so
    // its tag 401 hangs under type 4 of that store.
    db.execute(
        "INSERT INTO msg_member_tags (member_user_id, type) VALUES"
        " (20001, '101'), (20008, '101'), (20001, '201'), (20002, '201'), (20004, '201'),"
        " (20002, '202'), (20003, '401')");
    // type can be NULL, as in 505, and a query that compares it with = passes over such a row. The
    // two literals of 502 are joined by the compiler into one long text.
    db.execute(
        "INSERT INTO msg_remind_texts (id, branch_store_id, type, content) VALUES"
        " (501, '1001', 2, '您好，请记得今天早餐前测一次空腹血糖，并把结果告诉我们。'),"
        " (502, '1001', 2, '本周的血压还没有测量，请在早上起床后静坐五分钟再测量，连续三天，"
        "每天两次，记录下来后下次来店时带给药师看看，我们会根据结果帮您调整生活建议。'),"
        " (503, '1001', 1, '您好，该服用今天的降糖药了，请按时按量服用。'),"
        " (504, '1001', 1, '您的药快吃完了，欢迎来店续药。'),"
        " (505, '1001', NULL, '请每天记录一次体重。'),"
        " (506, '1002', 1, '城西店的用药提醒。')");
    // Classes have no table of their own: first_class and class_position are repeated on each
    // article and must agree within a class, as 601 to 603 do. Only 601 has a picture address, for
    // which the sample pictures' seed stores a picture; the NULL addresses fail its LIKE test.
    db.execute(
        "INSERT INTO msg_articles (id, first_class, class_position, title, summary, img_url, link, deliver_date,"
        " reader_num) VALUES"
        " (601, '糖尿病', 1, '糖尿病饮食五要点', '控制总热量，少食多餐', "
        "'sandbox-image:s/edu-601.png',"
        " 'page', '2026-11-02', 12),"
        " (602, '糖尿病', 1, '如何正确测血糖', '测前洗手，弃去第一滴血', NULL, 'page', '2026-11-05', 230),"
        " (603, '糖尿病', 1, '低血糖的应对', '随身携带糖果', NULL, 'page', '2026-11-09', 7),"
        " (611, '高血压', 2, '家庭血压测量', '早晚各测一次', NULL, 'page', '2026-10-20', 45),"
        " (621, '用药安全', 3, '药品的正确保存', '避光、防潮、远离儿童', NULL, 'page', '2026-09-30', 3)");
}

const SeedRegistration registration(
    {"messaging", kFeatureData, {std::begin(kSchema), std::end(kSchema)}, insertMessagingData});

}  // namespace

}  // namespace sandbox
