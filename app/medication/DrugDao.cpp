#include "app/medication/DrugDao.h"

#include "platform/foundation/Log.h"

#include <optional>
#include <variant>

namespace medication {

namespace {

const char* const kInsert =
    "INSERT INTO cm_drug (drug_id, drug_name, drug_no, spec, product_place, drug_img_url) VALUES (?,?,?,?,?,?)";

std::vector<SQLValue> insertArguments(const DrugModel& drug) {
    return {drug.drugId.value_or(""), drug.drugName.value_or(""),     drug.drugNo.value_or(""),
            drug.spec.value_or(""),   drug.productPlace.value_or(""), drug.drugImgUrl.value_or("")};
}

}  // namespace

const std::shared_ptr<DrugDao>& DrugDao::sharedInstance() {
    static std::shared_ptr<DrugDao> instance;
    if (!instance || instance->db()->path() != DB_PATH()) instance = std::make_shared<DrugDao>();
    return instance;
}

DrugDao::DrugDao() {
    if (!db()->open()) {
        platform::Log::error("Unable to open database");
        return;
    }
    platform::Log::debug(db()->executeUpdate(createSql()) ? "数据库创建成功" : "数据库创建失败");
}

const std::string& DrugDao::createSql() const {
    static const std::string sql =
        "CREATE TABLE IF NOT EXISTS cm_drug (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, drug_id TEXT UNIQUE, "
        "drug_name TEXT, drug_no TEXT, spec TEXT, product_place TEXT, drug_img_url TEXT)";
    return sql;
}

bool DrugDao::saveDrug(const DrugModel& drug) {
    return db()->open() && db()->executeUpdate(kInsert, insertArguments(drug));
}

ModelList<DrugModel> DrugDao::listAll() {
    ModelList<DrugModel> drugs;
    if (!db()->open()) return drugs;
    auto text = [](SQLValue& value) -> std::optional<std::string> {
        if (auto* s = std::get_if<std::string>(&value)) return std::move(*s);
        return std::nullopt;
    };
    auto rows = db()->executeQueryValues(
        "SELECT drug_id, drug_name, drug_no, drug_img_url, spec, product_place FROM cm_drug ORDER BY id");
    drugs.reserve(rows.size());
    for (auto& row : rows) {
        auto drug = std::make_shared<DrugModel>();
        drug->drugId = text(row[0]);
        drug->drugName = text(row[1]);
        drug->drugNo = text(row[2]);
        drug->drugImgUrl = text(row[3]);
        drug->spec = text(row[4]);
        drug->productPlace = text(row[5]);
        drugs.push_back(std::move(drug));
    }
    return drugs;
}

void DrugDao::deleteAll() {
    if (db()->open()) db()->executeUpdate("DELETE FROM cm_drug");
}

bool DrugDao::replaceAll(const ModelList<DrugModel>& drugs) {
    if (!db()->open() || !db()->beginTransaction()) return false;
    std::vector<std::vector<SQLValue>> rows;
    rows.reserve(drugs.size());
    for (const auto& drug : drugs) rows.push_back(insertArguments(*drug));
    if (db()->executeUpdate("DELETE FROM cm_drug") && db()->executeUpdateEach(kInsert, rows) && db()->commit()) {
        return true;
    }
    db()->rollback();
    return false;
}

}  // namespace medication
