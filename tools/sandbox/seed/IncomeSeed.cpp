// Points, tasks, rankings, income and payout methods: 23 point entries of the
// demonstration account (gains and deductions) that may cash out, a staff
// member who may not, points of the member 陈一, three tasks (one past its
// target), rankings of twelve stores and twelve staff members per period and
// statistic, income, and a bank card in use for the demonstration account.

#include "tools/sandbox/SandboxSeeds.h"

#include <iterator>
#include <string>

namespace sandbox {

namespace {

// Creates and fills the tables for points, cash-out permission, tasks, rankings, income and payout
// methods. The seed first looks up two staff members and one member, then writes the rows that
// hang on their ids. Point entries and ranking counts are computed from loop numbers instead of
// being random, so every new database gets the same figures. Ranking rows carry their own fixed
// ids and names and are not read from the employee or store tables.
const char* const kSchema[] = {
    R"(CREATE TABLE point_entries (
        id INTEGER PRIMARY KEY,
        owner_kind TEXT NOT NULL,
        user_id TEXT NOT NULL,
        content TEXT NOT NULL,
        create_date TEXT NOT NULL,
        status INTEGER NOT NULL,
        point INTEGER NOT NULL,
        type INTEGER NOT NULL DEFAULT 1))",
    R"(CREATE TABLE point_settle (
        user_id TEXT PRIMARY KEY,
        can_settle INTEGER NOT NULL))",
    R"(CREATE TABLE tasks (
        id INTEGER PRIMARY KEY,
        user_id TEXT NOT NULL,
        content TEXT NOT NULL,
        point INTEGER NOT NULL,
        target_num INTEGER NOT NULL,
        current_num INTEGER NOT NULL))",
    R"(CREATE TABLE rank_stats (
        kind TEXT NOT NULL,
        date_method TEXT NOT NULL,
        stat_type INTEGER NOT NULL,
        ref_id TEXT NOT NULL,
        name TEXT NOT NULL,
        count INTEGER NOT NULL))",
    R"(CREATE TABLE income (
        user_id TEXT PRIMARY KEY,
        pending_cents INTEGER NOT NULL,
        total_cents INTEGER NOT NULL))",
    R"(CREATE TABLE settlement_methods (
        id INTEGER PRIMARY KEY,
        user_id TEXT NOT NULL,
        account TEXT NOT NULL,
        type INTEGER NOT NULL,
        is_in_use INTEGER NOT NULL DEFAULT 0))",
};

// Indexed by the entry number modulo 5, so the array must keep at least five texts.
const char* const kGains[] = {"会员注册奖励", "血压测量奖励", "血糖测量奖励", "完成当月任务", "会员到店签到"};
const char* const kDeductions[] = {"积分提现", "任务未达标扣除"};

// Every fourth entry is a deduction of 10 points; the others gain 10, 15 or 20, from 5 + number %
// 4 * 5. With a count of 23 that makes 18 gains worth 270 and 5 deductions worth 50. Points are
// stored as positive numbers, and status and type (1 gain, 2 deduction) tell the direction.
void insertPoints(SandboxDatabase& db, const std::string& kind, const std::string& userId, int count) {
    for (int number = 1; number <= count; ++number) {
        const bool gain = number % 4 != 0;
        const std::string content = gain ? kGains[number % 5] : kDeductions[number % 2];
        // The entry number is also the day of November, padded to two digits so that the dates
        // sort as text. A count above 30 would produce dates that do not exist.
        const std::string day = (number < 10 ? "0" : "") + std::to_string(number);
        db.execute(
            "INSERT INTO point_entries (owner_kind, user_id, content, create_date, status, point, type)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            {kind, userId, content, "2026-11-" + day + " 10:30:00", std::int64_t{gain ? 1 : 2},
             std::int64_t{gain ? 5 + number % 4 * 5 : 10}, std::int64_t{gain ? 1 : 2}});
    }
}

const char* const kStoreNames[] = {"滨江店", "城西店", "西湖店", "钱塘店", "拱墅店", "上城店",
                                   "下沙店", "萧山店", "余杭店", "临平店", "富阳店", "桐庐店"};
const char* const kStaffNames[] = {"王演示", "赵未提交", "钱待审核", "孙未通过", "李已审核", "周已执业",
                                   "吴城西", "郑晓",     "冯佳",     "陈思",     "褚亮",     "卫宁"};
// The position is the period number that statCount takes, so month must stay first to get the
// highest base.
const char* const kDateMethods[] = {"month", "week", "day"};

// Counts that differ per period, statistic and row, so that every ranking has
// its own order.
std::int64_t statCount(int row, int period, int statType) {
    // The remainder adds 0 to 96, giving 200 to 296 for a month, 60 to 156 for a week and 0 to 96
    // for a day. Since 97 is prime and the multipliers used (42 to 79) are below it, the rows of
    // one ranking never tie. Example: row 2, month, statistic 2 gives 3 * 47 = 141, remainder 44,
    // count 244.
    const int base = period == 0 ? 200 : period == 1 ? 60 : 0;
    return base + ((row + 1) * (37 + 11 * period + 5 * statType)) % 97;
}

void insertRankings(SandboxDatabase& db) {
    for (int period = 0; period < 3; ++period) {
        for (int statType = 1; statType <= 4; ++statType) {
            for (int row = 0; row < 12; ++row) {
                // Statistic 1 is ranked for staff only, so stores get three rankings per period
                // and staff members four.
                if (statType > 1) {
                    // The first two rows use store ids 1001 and 1002; the rest run from 2003 to
                    // 2012.
                    const std::string storeId = row < 2 ? std::to_string(1001 + row) : std::to_string(2001 + row);
                    db.execute("INSERT INTO rank_stats VALUES ('store', ?1, ?2, ?3, ?4, ?5)",
                               {std::string(kDateMethods[period]), std::int64_t{statType}, storeId,
                                std::string(kStoreNames[row]), statCount(row, period, statType)});
                }
                const std::string userId = std::to_string(10001 + row);
                // No column names are given, so the values must follow the column order of
                // rank_stats. Passing row + 3 shifts the counts, so staff and stores differ for
                // the same row.
                db.execute("INSERT INTO rank_stats VALUES ('employee', ?1, ?2, ?3, ?4, ?5)",
                           {std::string(kDateMethods[period]), std::int64_t{statType}, userId,
                            std::string(kStaffNames[row]), statCount(row + 3, period, statType)});
            }
        }
    }
}

void insertIncomeData(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    const auto demo = db.query("SELECT user_id FROM employees WHERE user_name = ?1", {seed.demoAccount.phone});
    const auto other = db.query("SELECT user_id FROM employees WHERE user_name = '13800000003'");
    const auto member = db.query("SELECT user_id FROM members WHERE patient_name = '陈一'");
    // All three people are needed: if one is missing, nothing is written, not even the rankings,
    // and the tables stay empty.
    if (demo.empty() || other.empty() || member.empty()) return;
    const std::string demoId = demo.front().text("user_id");
    const std::string otherId = other.front().text("user_id");
    insertPoints(db, "employee", demoId, 23);
    insertPoints(db, "employee", otherId, 4);
    // The kind is 'patient', but the id stored is the member's user_id, not a patient_id.
    insertPoints(db, "patient", member.front().text("user_id"), 6);
    db.execute("INSERT INTO point_settle (user_id, can_settle) VALUES (?1, 1), (?2, 0)", {demoId, otherId});
    // The three tasks cover a target passed (7 of 5), one partly reached (4 of 10) and one not
    // started (0 of 8).
    db.execute(
        "INSERT INTO tasks (user_id, content, point, target_num, current_num) VALUES"
        " (?1, '新增会员5人', 20, 5, 7), (?1, '血压测量10人次', 15, 10, 4), (?1, '血糖测量8人次', 10, 8, 0)",
        {demoId});
    insertRankings(db);
    // Amounts are whole cents: 120000 is 1200.00 and 3500050 is 35000.50. The second staff member
    // gets a row of zeros, not a missing row.
    db.execute("INSERT INTO income (user_id, pending_cents, total_cents) VALUES (?1, 120000, 3500050), (?2, 0, 0)",
               {demoId, otherId});
    // The account column packs four values into one text, separated by commas: card number, bank,
    // holder and branch.
    db.execute(
        "INSERT INTO settlement_methods (user_id, account, type, is_in_use) VALUES"
        " (?1, '6222020200112233445,工商银行,王演示,杭州滨江支行', 2, 1)",
        {demoId});
}

const SeedRegistration registration(
    {"income", kFeatureData, {std::begin(kSchema), std::end(kSchema)}, insertIncomeData});

}  // namespace

}  // namespace sandbox
