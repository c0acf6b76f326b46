// The members of the branch stores, with one or two patients each.

#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

const char* const kMembersTable = R"(CREATE TABLE members (
    user_id INTEGER PRIMARY KEY,
    user_name TEXT NOT NULL UNIQUE,
    branch_store_id TEXT NOT NULL,
    telephone TEXT NOT NULL DEFAULT '',
    head_img_url TEXT NOT NULL DEFAULT '',
    patient_id TEXT NOT NULL DEFAULT '',
    patient_name TEXT NOT NULL DEFAULT '',
    patient_id2 TEXT NOT NULL DEFAULT '',
    patient_name2 TEXT NOT NULL DEFAULT ''))";

void insertMembers(SeedContext& seed) {
    seed.database.execute(
        "INSERT INTO members (user_id, user_name, branch_store_id, telephone, patient_id, patient_name, patient_id2,"
        " patient_name2) VALUES"
        " (20001, '13900000001', '1001', '13900000001', '30001', '陈一', '30002', '陈一母亲'),"
        " (20002, '13900000002', '1001', '13900000002', '30003', '林二', '', ''),"
        " (20003, '13900000003', '1002', '13900000003', '30004', '黄三', '', '')");
}

// The store list's variety: names beginning with Han characters, an accented
// Latin letter and a digit, a member without a name, and head images (their
// pictures stored by the sample pictures' seed).
void insertListMembers(SeedContext& seed) {
    seed.database.execute(
        "INSERT INTO members (user_id, user_name, branch_store_id, telephone, head_img_url, patient_id, patient_name,"
        " patient_id2, patient_name2) VALUES"
        " (20004, '13900000004', '1001', '13900000004', 'sandbox-image:s/member-20004.png', '30005',"
        " '张四', '', ''),"
        " (20005, '13900000005', '1001', '13900000005', '', '30006', 'Émile Laurent', '', ''),"
        " (20006, '13900000006', '1001', '13900000006', '', '30007', '3号床王五', '', ''),"
        " (20007, '13900000007', '1001', '13900000007', '', '30008', '', '', ''),"
        " (20008, '13900000008', '1001', '13900000008', 'sandbox-image:s/member-20008.png', '30009',"
        " '艾米', '30010', '艾米父亲'),"
        " (20009, '13900000009', '1001', '13900000009', '', '30011', 'Zoe Li', '', '')");
}

const SeedRegistration registration({"members", kMembers, {kMembersTable}, insertMembers});
const SeedRegistration listRegistration({"member-list", kMembers + 1, {}, insertListMembers});

}  // namespace

}  // namespace sandbox
