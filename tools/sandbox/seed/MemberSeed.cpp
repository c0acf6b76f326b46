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

const SeedRegistration registration({"members", kMembers, {kMembersTable}, insertMembers});

}  // namespace

}  // namespace sandbox
