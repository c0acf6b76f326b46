// Member medication: the chain's drug library with the day each drug was
// added or last changed, and the medication lists of the members' patients.

#include "tools/sandbox/SandboxSeeds.h"

#include <iterator>

namespace sandbox {

namespace {

// Builds two unlinked tables: a library of 268 drugs, most of them made by joining base names with
// forms, and a few patient entries written out by hand. insertMedication is the entry point given
// to the registration; it fills the library through insertLibrary and insertDrug, then adds the
// patient entries. Drug ids come from a running counter, so the order of the name and form arrays
// decides them, and the rename at the end relies on one of these ids.
const char* const kSchema[] = {
    // version: the day ("yyyy-MM-dd") the drug was added or last changed.
    R"(CREATE TABLE drug_library (
        drug_id TEXT PRIMARY KEY,
        drug_name TEXT NOT NULL,
        spec TEXT NOT NULL,
        product_place TEXT NOT NULL,
        drug_no TEXT NOT NULL,
        drug_img_url TEXT NOT NULL,
        version TEXT NOT NULL))",
    // Doses: whole units, 9999 half a unit, 9998 a quarter. Times "HH:mm:ss" or "".
    R"(CREATE TABLE patient_drugs (
        patient_drug_id INTEGER PRIMARY KEY AUTOINCREMENT,
        patient_id TEXT NOT NULL,
        drug_name TEXT NOT NULL DEFAULT '',
        product_place TEXT NOT NULL DEFAULT '',
        spec TEXT NOT NULL DEFAULT '',
        drug_img_url TEXT NOT NULL DEFAULT '',
        create_date TEXT NOT NULL DEFAULT '',
        update_date TEXT NOT NULL DEFAULT '',
        pills_per_time0 INTEGER NOT NULL DEFAULT 0,
        pills_per_time1 INTEGER NOT NULL DEFAULT 0,
        pills_per_time2 INTEGER NOT NULL DEFAULT 0,
        pills_per_time3 INTEGER NOT NULL DEFAULT 0,
        pills_per_time4 INTEGER NOT NULL DEFAULT 0,
        remind_time0 TEXT NOT NULL DEFAULT '',
        remind_time1 TEXT NOT NULL DEFAULT '',
        remind_time2 TEXT NOT NULL DEFAULT '',
        remind_time3 TEXT NOT NULL DEFAULT '',
        remind_time4 TEXT NOT NULL DEFAULT '',
        times_per_day INTEGER NOT NULL DEFAULT 1,
        drug_type INTEGER NOT NULL DEFAULT 1,
        buy_num INTEGER NOT NULL DEFAULT 0,
        is_remind INTEGER NOT NULL DEFAULT 0,
        from_patient_id TEXT NOT NULL DEFAULT '',
        from_type INTEGER NOT NULL DEFAULT 3,
        total_count INTEGER NOT NULL DEFAULT 0,
        left_count INTEGER NOT NULL DEFAULT 0))",
};

// The library: every base name in every form, and a few names that begin
// with a digit or a Latin letter.
const char* const kBaseNames[] = {
    "阿莫西林",       "阿奇霉素",   "安乃近",     "奥美拉唑", "艾司唑仑",     "氨茶碱",     "布洛芬",   "倍他司汀",
    "苯磺酸氨氯地平", "板蓝根",     "穿心莲",     "川贝枇杷", "对乙酰氨基酚", "地塞米松",   "多潘立酮", "二甲双胍",
    "法莫替丁",       "复方甘草",   "感冒清热",   "格列齐特", "红霉素",       "黄连上清",   "甲硝唑",   "金银花",
    "卡托普利",       "克拉霉素",   "连花清瘟",   "氯雷他定", "罗红霉素",     "蒙脱石",     "美托洛尔", "牛黄解毒",
    "诺氟沙星",       "硼酸",       "葡萄糖酸钙", "青霉素",   "清开灵",       "瑞舒伐他汀", "三七",     "双黄连",
    "头孢克肟",       "头孢拉定",   "维生素B1",   "硝苯地平", "辛伐他汀",     "盐酸小檗碱", "银黄",     "右美沙芬",
    "藿香正气",       "左氧氟沙星", "知柏地黄",   "珍菊降压",
};
// Each pair is the ending joined to a base name and the pack size stored as spec. A form added or
// moved here shifts the ids of later drugs.
const char* const kForms[][2] = {{"片", "0.25g*24片"},
                                 {"胶囊", "0.25g*24粒"},
                                 {"颗粒", "10g*12袋"},
                                 {"口服液", "10ml*10支"},
                                 {"注射液", "2ml*10支"}};
// Complete names, to which no form is joined. They follow the 260 generated drugs and get the ids
// 1261 to 1265.
const char* const kOtherNames[][2] = {{"999感冒灵颗粒", "10g*9袋"},
                                      {"6542片", "5mg*100片"},
                                      {"VC银翘片", "0.5g*24片"},
                                      {"B族维生素片", "100片"},
                                      {"DHA藻油软胶囊", "0.5g*60粒"}};
const char* const kMakers[] = {"华北制药", "哈药集团", "修正药业", "同仁堂", "白云山", "云南白药"};

// Text in yyyy-MM-dd form sorts as the dates do, so a plain string comparison on version finds
// later changes: after 2016-02-01 come 2001 to 2003 and the renamed drug.
constexpr const char* kLibraryDay = "2016-02-01";
constexpr const char* kNewDrugsDay = "2016-03-01";
constexpr const char* kRenameDay = "2016-04-01";

// maker may be any number, since the remainder by the size of kMakers picks the name: 1001 % 6 = 5
// gives 云南白药. The id also becomes the drug number, with H before it.
void insertDrug(SeedContext& seed, const std::string& id, const std::string& name, const std::string& spec,
                std::size_t maker, const std::string& day) {
    seed.database.execute(
        "INSERT INTO drug_library (drug_id, drug_name, spec, product_place, drug_no, drug_img_url, version)"
        " VALUES (?1, ?2, ?3, ?4, ?5, '', ?6)",
        {id, name, spec, std::string(kMakers[maker % std::size(kMakers)]), "H" + id, day});
}

void insertLibrary(SeedContext& seed) {
    int number = 1000;
    for (const char* base : kBaseNames) {
        for (const auto& [form, spec] : kForms) {
            // Counting up before the insert makes 1001 the first id. With indexes from 0, an id is
            // 1000 + 5 * base index + form index + 1.
            ++number;
            insertDrug(seed, std::to_string(number), std::string(base) + form, spec, static_cast<std::size_t>(number),
                       kLibraryDay);
        }
    }
    for (const auto& [name, spec] : kOtherNames) {
        // The counter ends at 1265 and must stay below 2001, the first id set by hand below,
        // because drug_id is the primary key.
        ++number;
        insertDrug(seed, std::to_string(number), name, spec, static_cast<std::size_t>(number), kLibraryDay);
    }
    // The later versions: new drugs, then one drug renamed.
    insertDrug(seed, "2001", "阿司匹林肠溶片", "100mg*30片", 1, kNewDrugsDay);
    insertDrug(seed, "2002", "奥司他韦胶囊", "75mg*10粒", 2, kNewDrugsDay);
    insertDrug(seed, "2003", "百令胶囊", "0.5g*42粒", 3, kNewDrugsDay);
    // 1089 is 复方甘草口服液: base index 17 and form index 3 give 1000 + 85 + 4. A base name inserted
    // before it, or a sixth form, would make this update rename another drug without an error.
    seed.database.execute("UPDATE drug_library SET drug_name = '复方甘草口服溶液', version = ?1 WHERE drug_id = ?2",
                          {std::string(kRenameDay), std::string("1089")});
}

// The patient entries hold their own name, maker and spec instead of a drug_id, so a change in the
// library does not reach them. Columns left out of the insert, such as the fourth and fifth doses
// and times, take their defaults of 0 and ''.
void insertMedication(SeedContext& seed) {
    insertLibrary(seed);
    // 陈一 (patient 30001): three entries, one three times a day with half and quarter doses.
    seed.database.execute(
        "INSERT INTO patient_drugs (patient_id, drug_name, product_place, spec, create_date, update_date,"
        " pills_per_time0, pills_per_time1, pills_per_time2, remind_time0, remind_time1, remind_time2, times_per_day,"
        " drug_type, buy_num, is_remind, from_patient_id, from_type) VALUES"
        " ('30001', '二甲双胍片', '华北制药', '0.25g*24片', '20160301080000', '20160301080000', 9999, 9998, 1,"
        "  '07:30:00', '12:30:00', '18:30:00', 3, 1, 2, 1, '30010', 3),"
        " ('30001', '阿莫西林胶囊', '哈药集团', '0.25g*24粒', '20160305090000', '20160305090000', 2, 0, 0,"
        "  '08:00:00', '', '', 1, 1, 1, 0, '30010', 3),"
        " ('30001', '', '', '', '20160310100000', '20160310100000', 1, 1, 0, '', '', '', 2, 2, 0, 0, '30010', 3)");
}

const SeedRegistration registration(
    {"medication", kFeatureData, {std::begin(kSchema), std::end(kSchema)}, insertMedication});

}  // namespace

}  // namespace sandbox
