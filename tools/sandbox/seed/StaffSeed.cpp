// The branch stores and their staff: two branch stores of one chain, staff
// members with every audit status, and the "try it" account.

#include "platform/foundation/Digest.h"
#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <iterator>

namespace sandbox {

namespace {

// Creates the branch stores and the employees, with rows whose filled columns depend on the audit
// status. insertStoresAndStaff adds the stores first, because insertStaff selects from the store's
// row to make the employee. The demo account follows, then the entries of kStaff, and each new
// user id is one above the highest so far. The order of these calls therefore fixes the ids, which
// other seeds refer to by number.
const char* const kSchema[] = {
    R"(CREATE TABLE branch_stores (
        id TEXT PRIMARY KEY,
        name TEXT NOT NULL,
        main_store_name TEXT NOT NULL))",
    R"(CREATE TABLE employees (
        user_id INTEGER PRIMARY KEY,
        user_name TEXT NOT NULL UNIQUE,
        password_salt TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        real_name TEXT NOT NULL DEFAULT '',
        telephone TEXT NOT NULL DEFAULT '',
        head_img_url TEXT NOT NULL DEFAULT '',
        branch_store_id TEXT NOT NULL DEFAULT '',
        role_id INTEGER NOT NULL DEFAULT 0,
        audit_status INTEGER NOT NULL DEFAULT 0,
        patient_id TEXT NOT NULL DEFAULT '',
        patient_name TEXT NOT NULL DEFAULT '',
        points INTEGER NOT NULL DEFAULT 0,
        measure_times INTEGER NOT NULL DEFAULT 0,
        voip_account TEXT NOT NULL DEFAULT '',
        voip_pwd TEXT NOT NULL DEFAULT '',
        submitted_main_store_name TEXT NOT NULL DEFAULT '',
        submitted_branch_store_name TEXT NOT NULL DEFAULT '',
        certificate_img_type INTEGER NOT NULL DEFAULT 0,
        certificate_img_url TEXT NOT NULL DEFAULT '',
        create_date TEXT NOT NULL DEFAULT '',
        update_date TEXT NOT NULL DEFAULT '',
        audit_date TEXT NOT NULL DEFAULT '',
        licensed_audit_date TEXT NOT NULL DEFAULT '',
        use_count INTEGER NOT NULL DEFAULT 0))",
};

// The entries of kStaff are filled by position, and the last three fields are all int, so values
// given in the wrong order still compile.
struct SeedStaff {
    const char* phone;
    const char* realName;
    const char* branchStoreId;
    int roleId;
    int auditStatus;
    int useCount;
};

const SeedStaff kStaff[] = {
    {"13800000000", "赵未提交", "1001", 2, 0, 0}, {"13800000001", "钱待审核", "1001", 2, 1, 3},
    {"13800000002", "孙未通过", "1001", 2, 2, 1}, {"13800000003", "李已审核", "1001", 2, 3, 8},
    {"13800000004", "周已执业", "1001", 1, 4, 5}, {"13800000005", "吴城西", "1002", 2, 3, 0},
};

// The store must already exist: the insert takes its row from branch_stores, and an unknown id
// would give no row to insert. phone serves as both user_name and telephone, and must be unique.
void insertStaff(SandboxDatabase& db, const std::string& phone, const std::string& password,
                 const std::string& realName, const std::string& branchStoreId, int roleId, int auditStatus,
                 int useCount) {
    // What gets salted and hashed is the uppercase MD5 hex of the password, not the password
    // itself. A check against this row has to start from the same form, since lowercase hex would
    // give another hash.
    StoredPassword stored = storePasswordDigest(platform::md5HexUppercase(password));
    const bool submitted = auditStatus != 0;
    // The columns fill up in steps. Status 2 has the submitted names, certificate and first two
    // dates but no audit_date, status 3 adds audit_date, and status 4 adds licensed_audit_date as
    // well.
    const bool audited = auditStatus >= 3;
    // On an empty table MAX gives NULL, which COALESCE turns into 10000, so the first employee is
    // 10001.
    db.execute(
        "INSERT INTO employees (user_id, user_name, password_salt, password_hash, real_name, telephone, head_img_url,"
        " branch_store_id, role_id, audit_status, points, measure_times, voip_account, voip_pwd,"
        " submitted_main_store_name, submitted_branch_store_name, certificate_img_type, certificate_img_url,"
        " create_date, update_date, audit_date, licensed_audit_date, use_count)"
        " SELECT (SELECT COALESCE(MAX(user_id), 10000) + 1 FROM employees), ?1, ?2, ?3, ?4, ?1, '', ?5, ?6, ?7, 120, "
        "36, '', ?8,"
        "  CASE WHEN ?9 THEN main_store_name ELSE '' END, CASE WHEN ?9 THEN name ELSE '' END,"
        "  CASE WHEN ?9 THEN 4 ELSE 0 END, CASE WHEN ?9 THEN 'sandbox-image:s/certificate-' || ?1 || "
        "'.png' ELSE '' END,"
        "  CASE WHEN ?9 THEN '20260301093000' ELSE '' END, CASE WHEN ?9 THEN '20260302100000' ELSE '' END,"
        "  CASE WHEN ?10 THEN '20260303110000' ELSE '' END, CASE WHEN ?7 = 4 THEN '20260304120000' ELSE '' END, ?11"
        " FROM branch_stores WHERE id = ?5",
        {phone, stored.salt, stored.hash, realName, branchStoreId, std::int64_t{roleId}, std::int64_t{auditStatus},
         randomHex(8), std::int64_t{submitted}, std::int64_t{audited}, std::int64_t{useCount}});
    std::int64_t userId = db.lastInsertRowId();
    // These values are built from the user id, which is known only after the insert: 10001 gives
    // P10001 and 810001.
    db.execute("UPDATE employees SET patient_id = ?2, patient_name = real_name, voip_account = ?3 WHERE user_id = ?1",
               {userId, "P" + std::to_string(userId), "8" + std::to_string(userId)});
}

void insertStoresAndStaff(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    const DemoAccount& demo = seed.demoAccount;
    db.execute(
        "INSERT INTO branch_stores (id, name, main_store_name) VALUES"
        " ('1001', '滨江店', '康宁大药房'), ('1002', '城西店', '康宁大药房')");
    // Being first, the demo account gets user_id 10001, the employee named in the seeded service
    // records.
    insertStaff(db, demo.phone, demo.password, "王演示", "1001", 1, 3, 10);
    for (const auto& s : kStaff) {
        insertStaff(db, s.phone, kSeededStaffPassword, s.realName, s.branchStoreId, s.roleId, s.auditStatus,
                    s.useCount);
    }
}

const SeedRegistration registration(
    {"stores-and-staff", kStoresAndStaff, {std::begin(kSchema), std::end(kSchema)}, insertStoresAndStaff});

}  // namespace

}  // namespace sandbox
