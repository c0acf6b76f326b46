// The free call-back and the colleague list: the free call-back minutes each
// branch store has left today, and the store's colleagues as the colleague
// list and the members tab's "同事" tag show them: the staff of the store
// (with their IM accounts) and the colleagues who do not use the
// application, enough of them that the list has to be scrolled; one has no
// name, one no portrait, one no telephone number.

#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <iterator>
#include <string>

namespace sandbox {

namespace {

const char* const kSchema[] = {
    R"(CREATE TABLE msg_call_minutes (
        branch_store_id TEXT PRIMARY KEY,
        left_minutes INTEGER NOT NULL))",
    R"(CREATE TABLE msg_colleagues (
        user_id INTEGER PRIMARY KEY,
        branch_store_id TEXT NOT NULL,
        user_name TEXT NOT NULL,
        patient_name TEXT,
        head_img_url TEXT,
        telephone TEXT,
        voip_account TEXT NOT NULL))",
};

// An 8 by 8 portrait in a soft green.
const char* const kColleaguePng =
    "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR42mPwWR+AFTEMLQkAVKhSwf/HEg8AAAAASUVORK5CYII=";
const char* const kColleaguePicture = "colleague.png";

const char* const kOtherColleagues[] = {"蔡文静", "曹雨晴", "陈思远", "邓子涵", "丁一凡", "杜若兰", "范晓东",
                                        "方圆圆", "冯嘉怡", "高远航", "顾明轩", "郭佳琪", "韩雪梅", "何志强",
                                        "胡晓燕", "黄俊杰", "江海洋", "金小满", "孔令辉", "雷鸣",   "梁静怡",
                                        "林晓峰", "刘畅",   "卢家宝", "陆思琪", "罗志祥"};

void insertCallBackData(SeedContext& seed) {
    SandboxDatabase& db = seed.database;
    db.execute("INSERT INTO msg_call_minutes (branch_store_id, left_minutes) VALUES ('1001', 30), ('1002', 0)");
    db.execute("INSERT INTO stored_images (img_name, data) VALUES (?1, ?2)", {kColleaguePicture, kColleaguePng});
    const std::string portrait = std::string(kStoredImagePrefix) + kColleaguePicture;
    db.execute(
        "INSERT INTO msg_colleagues (user_id, branch_store_id, user_name, patient_name, head_img_url, telephone,"
        " voip_account) SELECT user_id, branch_store_id, user_name, NULLIF(real_name, ''), ?1, telephone,"
        " voip_account FROM employees ORDER BY user_id",
        {portrait});
    std::int64_t userId = 30001;
    for (const char* name : kOtherColleagues) {
        const std::string phone = "137000" + std::to_string(userId);
        db.execute(
            "INSERT INTO msg_colleagues (user_id, branch_store_id, user_name, patient_name, head_img_url, telephone,"
            " voip_account) VALUES (?1, '1001', ?2, ?3, ?4, ?2, ?5)",
            {userId, phone, std::string(name), portrait, "7" + std::to_string(userId)});
        ++userId;
    }
    db.execute("UPDATE msg_colleagues SET patient_name = NULL WHERE user_id = 30013");
    db.execute("UPDATE msg_colleagues SET head_img_url = NULL WHERE user_id = 30007");
    db.execute("UPDATE msg_colleagues SET telephone = NULL WHERE user_id = 30020");
}

// After every feature's data: the staff and the picture storage are there.
const SeedRegistration registration(
    {"call-back-and-colleagues", kFeatureData + 10, {std::begin(kSchema), std::end(kSchema)}, insertCallBackData});

}  // namespace

}  // namespace sandbox
