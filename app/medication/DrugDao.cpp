/*
 * Stores drugs as rows of one table and reads them back as models, over the connection that
 * BaseDao supplies. Each operation first asks for the database to be open and gives up with an
 * empty or failed answer otherwise. Both ways of inserting share one statement and one argument
 * builder, and both listings share one query. Replacing the library joins the delete and the
 * inserts in one transaction.
 */
#include "app/medication/DrugDao.h"

#include "platform/foundation/Log.h"

#include <optional>
#include <string_view>
#include <variant>

namespace medication {

namespace {

// The columns stand in the order in which setInsertArguments fills the placeholders, so the two
// must change together. The automatic id is left out; it grows with each insert and gives the
// listing its order.
const char* const kInsert =
    "INSERT INTO cm_drug (drug_id, drug_name, drug_no, spec, product_place, drug_img_url) VALUES (?,?,?,?,?,?)";

// A missing text is written as an empty string, not as NULL. The view points into the caller's
// text, which therefore has to outlive the call.
void setText(SQLValue& value, const std::optional<std::string>& text) {
    const std::string_view given = text ? std::string_view(*text) : std::string_view();
    if (auto* stored = std::get_if<std::string>(&value))
        stored->assign(given);
    else
        value.emplace<std::string>(given);
}

// Into a list kept from row to row, so that the texts reuse their storage.
void setInsertArguments(const DrugModel& drug, std::vector<SQLValue>& arguments) {
    arguments.resize(6);
    setText(arguments[0], drug.drugId);
    setText(arguments[1], drug.drugName);
    setText(arguments[2], drug.drugNo);
    setText(arguments[3], drug.spec);
    setText(arguments[4], drug.productPlace);
    setText(arguments[5], drug.drugImgUrl);
}

}  // namespace

const std::shared_ptr<DrugDao>& DrugDao::sharedInstance() {
    static const std::shared_ptr<DrugDao> instance = std::make_shared<DrugDao>();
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

int DrugDao::saveDrug(const DrugModel& drug) {
    if (!db()->open()) return 0;
    platform::Log::debug(drug.drugId.value_or(""));
    std::vector<SQLValue> arguments;
    setInsertArguments(drug, arguments);
    db()->executeUpdate(kInsert, arguments);
    return 0;
}

ModelList<DrugModel> DrugDao::listAll() { return listAllExcept({}); }

ModelList<DrugModel> DrugDao::listAllExcept(const std::unordered_set<std::string>& drugIds) {
    ModelList<DrugModel> drugs;
    if (!db()->open()) return drugs;
    // Moves the text out of the row, so a column can be read this way only once. A value that is
    // not a string, such as NULL, becomes a missing text.
    auto text = [](SQLValue& value) -> std::optional<std::string> {
        if (auto* s = std::get_if<std::string>(&value)) return std::move(*s);
        return std::nullopt;
    };
    const bool read = db()->executeQueryEach(
        "SELECT drug_id, drug_name, drug_no, drug_img_url, spec, product_place FROM cm_drug ORDER BY id", {},
        [&](std::vector<SQLValue>& row) {
            static const std::string kNoId;
            // Looks at the id without moving it; the check has to stay ahead of text(row[0]),
            // which empties the value.
            const auto* id = std::get_if<std::string>(&row[0]);
            if (!drugIds.empty() && drugIds.count(id ? *id : kNoId)) return;
            auto drug = std::make_shared<DrugModel>();
            drug->drugId = text(row[0]);
            drug->drugName = text(row[1]);
            drug->drugNo = text(row[2]);
            drug->drugImgUrl = text(row[3]);
            drug->spec = text(row[4]);
            drug->productPlace = text(row[5]);
            drugs.push_back(std::move(drug));
        });
    // Rows gathered before a failure are dropped, so a caller gets the whole listing or nothing.
    if (!read) drugs.clear();
    return drugs;
}

void DrugDao::deleteAll() {
    if (db()->open()) db()->executeUpdate("DELETE FROM cm_drug");
}

bool DrugDao::replaceAll(const ModelList<DrugModel>& drugs) {
    if (!db()->open() || !db()->beginTransaction()) return false;
    const auto insertArguments = [&](std::size_t i, std::vector<SQLValue>& arguments) {
        setInsertArguments(*drugs[i], arguments);
    };
    // The chain stops at the first failure, and commit is reached only after the delete and the
    // inserts have succeeded. Two drugs with one id break the UNIQUE rule on drug_id and so undo
    // the whole replacement; callers remove repeats first.
    if (db()->executeUpdate("DELETE FROM cm_drug") && db()->executeUpdateEach(kInsert, drugs.size(), insertArguments) &&
        db()->commit()) {
        return true;
    }
    db()->rollback();
    return false;
}

}  // namespace medication
