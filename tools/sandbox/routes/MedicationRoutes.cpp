// Member medication: the medication lists of the patients of the staff
// member's branch store, and the drug library's changes since a version.

#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <array>
#include <cmath>
#include <optional>
#include <regex>

namespace sandbox {

namespace {

// Serves a patient's medication entries in patient_drugs (list, add, change, delete) and the
// drug_library rows newer than a given day. Each route first resolves the signed-in staff member,
// and the entry routes then check that the patient belongs to that member's store before they read
// out or write an entry. Writes turn the form into checked column and value pairs, which the
// routes join into SQL with numbered placeholders; the list route turns rows back into JSON. A
// failed check throws, so the statements after it do not run.
constexpr std::int64_t kUpToDate = 4210;
constexpr std::int64_t kNotFound = 404;
// The slots are numbered 0 to 4, and the number is the suffix of both the form key and the column,
// as in pillsPerTime0 and pills_per_time0. Raising this count needs matching columns in
// patient_drugs, since both entryColumns and entryRecord loop up to it.
constexpr int kSlots = 5;

// Tells a key that is absent (nullopt) from one given with empty text, so callers can leave a
// column alone in the first case and overwrite it in the second.
std::optional<std::string> formValue(const SandboxRequest& request, const std::string& key) {
    std::optional<std::string> found;
    for (const auto& [name, value] : request.form) {
        if (name != key) continue;
        // The whole form is scanned so that a repeat is noticed: drugType=1 given twice passes,
        // drugType=1 with drugType=2 is a 400.
        if (found && *found != value) throw badRequest("\"" + key + "\" is given twice");
        found = value;
    }
    return found;
}

// 403 unless the patient is one of a member of the staff member's store.
void requireOwnPatient(const SignedInStaff& staff, RouteContext& context, const std::string& patientId) {
    // The empty id is refused before the query, because it would match a member whose patient_id2
    // is stored as empty text.
    if (patientId.empty() ||
        context.database
            .query("SELECT 1 FROM members WHERE branch_store_id = ?1 AND (patient_id = ?2 OR patient_id2 = ?2)",
                   {staff.branchStoreId(), patientId})
            .empty())
        throw forbidden("not a patient of this store");
}

// Gives nullopt instead of throwing, so each caller words its own error. At most nine digits
// match, which keeps std::stoll from overflowing; empty text, a plus sign or blanks do not match.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    static const std::regex number("-?[0-9]{1,9}");
    if (!std::regex_match(text, number)) return std::nullopt;
    return std::stoll(text);
}

// A dose: 9998, 9999 or 0 to 20 (halves and quarters only as their codes).
std::int64_t requireDose(const std::string& key, const std::string& text) {
    // Needs a digit before the point and takes no sign, so ".5" and "-1" fail here, before
    // std::stod sees them.
    static const std::regex decimal("[0-9]{1,5}(\\.[0-9]+)?");
    if (!std::regex_match(text, decimal)) throw badRequest(key + " is not a dose");
    const double dose = std::stod(text);
    // The value counts, not the spelling: "2.0" equals its truncation and is stored as 2, while
    // "1.5" and "21" fall through to the 400.
    if (dose == 9998 || dose == 9999 || (dose >= 0 && dose <= 20 && dose == std::trunc(dose)))
        return static_cast<std::int64_t>(dose);
    throw badRequest(key + " is not a dose");
}

// Empty text passes and is returned as it is, so a form can blank a slot's time. Otherwise all
// three parts are needed: "08:30:00" passes, "8:30" and "24:00:00" do not.
std::string requireTime(const std::string& key, const std::string& text) {
    static const std::regex time("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
    if (!text.empty() && !std::regex_match(text, time)) throw badRequest(key + " is not a time HH:mm:ss");
    return text;
}

// Both bounds are allowed values: with 0 to 10000, "10000" passes and "10001" is a 400, as is text
// that wholeNumber does not take.
std::int64_t requireInteger(const std::string& key, const std::string& text, std::int64_t min, std::int64_t max) {
    auto value = wholeNumber(text);
    if (!value || *value < min || *value > max) throw badRequest(key + " is out of range");
    return *value;
}

// The columns a save or an update writes, from the form: only the keys it
// carries, each checked.
std::vector<std::pair<std::string, SqlValue>> entryColumns(const SandboxRequest& request) {
    std::vector<std::pair<std::string, SqlValue>> columns;
    // The column names come from these fixed tables and not from the request. The routes paste
    // them into SQL text, where a placeholder cannot stand for a name.
    const std::pair<const char*, const char*> texts[] = {
        {"drugName", "drug_name"},           {"productPlace", "product_place"}, {"spec", "spec"},
        {"drugImgUrl", "drug_img_url"},      {"createDate", "create_date"},     {"updateDate", "update_date"},
        {"fromPatientId", "from_patient_id"}};
    for (const auto& [key, column] : texts)
        if (auto value = formValue(request, key)) columns.emplace_back(column, *value);
    // Dose and time of a slot are independent: a form may carry one without the other, and only
    // the column it names is written.
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string n = std::to_string(slot);
        if (auto dose = formValue(request, "pillsPerTime" + n))
            columns.emplace_back("pills_per_time" + n, requireDose("pillsPerTime" + n, *dose));
        if (auto time = formValue(request, "remindTime" + n))
            columns.emplace_back("remind_time" + n, requireTime("remindTime" + n, *time));
    }
    const std::tuple<const char*, const char*, std::int64_t, std::int64_t> integers[] = {
        {"timesPerDay", "times_per_day", 1, 5},
        {"drugType", "drug_type", 0, 100},
        {"buyNum", "buy_num", 0, 10000},
        {"isRemind", "is_remind", 0, 1},
        {"fromType", "from_type", 0, 100}};
    for (const auto& [key, column, min, max] : integers)
        if (auto value = formValue(request, key)) columns.emplace_back(column, requireInteger(key, *value, min, max));
    return columns;
}

// Needs a row with all columns of patient_drugs, as SELECT * gives. The id goes out as text, the
// same form in which the add route returns it.
nlohmann::json entryRecord(const SqlRow& row) {
    nlohmann::json entry = {
        {"patientDrugId", row.text("patient_drug_id")}, {"drugName", row.text("drug_name")},
        {"productPlace", row.text("product_place")},    {"spec", row.text("spec")},
        {"drugImgUrl", row.text("drug_img_url")},       {"createDate", row.text("create_date")},
        {"updateDate", row.text("update_date")},        {"timesPerDay", row.integer("times_per_day")},
        {"drugType", row.integer("drug_type")},         {"buyNum", row.integer("buy_num")},
        {"isRemind", row.integer("is_remind")},         {"fromPatientId", row.text("from_patient_id")},
        {"fromType", row.integer("from_type")},         {"totalCount", row.integer("total_count")},
        {"leftCount", row.integer("left_count")},
    };
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string n = std::to_string(slot);
        entry["pillsPerTime" + n] = row.integer("pills_per_time" + n);
        entry["remindTime" + n] = row.text("remind_time" + n);
    }
    return entry;
}

// The entry of a patient of the staff member's store: 404 when there is no
// such entry, 403 when its patient is another store's.
SqlRow requireOwnEntry(const SignedInStaff& staff, RouteContext& context, const std::string& patientDrugId) {
    // The id is made a number before the query, so malformed text is a 400 and not a missing
    // entry.
    auto id = wholeNumber(patientDrugId);
    if (!id) throw badRequest("patientDrugId is not a number");
    auto rows = context.database.query("SELECT * FROM patient_drugs WHERE patient_drug_id = ?1", {*id});
    if (rows.empty()) throw ReplyError(kNotFound, "no such entry");
    // The store check uses the patient stored with the entry, not one named by the request. The
    // row is returned so that callers need not read it again.
    requireOwnPatient(staff, context, rows[0].text("patient_id"));
    return rows[0];
}

// "yyyyMMdd" as "yyyy-MM-dd"; 400 for anything else.
std::string requireVersionDay(const std::string& version) {
    // The three groups are year, month and day; parts[0] would be the whole match. "20240105"
    // becomes "2024-01-05", the form in which the library query compares it with the version
    // column.
    static const std::regex day("(20[0-9]{2})(0[1-9]|1[0-2])(0[1-9]|[12][0-9]|3[01])");
    std::smatch parts;
    if (!std::regex_match(version, parts, day)) throw badRequest("version is not a day yyyyMMdd");
    return parts[1].str() + "-" + parts[2].str() + "-" + parts[3].str();
}

void addMedicationRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/drugs/patientDrugs", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredQuery("patientId");
        requireOwnPatient(staff, context, patientId);
        // Only the exact text "true" turns the order round; a missing isDesc or any other text
        // lists by ascending id.
        const bool descending = request.optionalQuery("isDesc").value_or("false") == "true";
        auto rows = context.database.query(
            std::string("SELECT * FROM patient_drugs WHERE patient_id = ?1 ORDER BY patient_drug_id ") +
                (descending ? "DESC" : "ASC"),
            {patientId});
        // Starts as an explicit array so that a patient without entries gets [] and not null.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& row : rows) list.push_back(entryRecord(row));
        return successReply({{"patientDrugList", list}});
    });

    routes.add("POST", "/drugs/patientDrugs", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredForm("patientId");
        requireOwnPatient(staff, context, patientId);
        // Even an empty patientDrugId is refused, since formValue reports a key that is present.
        if (formValue(request, "patientDrugId")) throw badRequest("a new entry has no patientDrugId");
        auto columns = entryColumns(request);
        // The patient takes ?1, so the form's columns start at ?2. A form with drugName and buyNum
        // gives "patient_id, drug_name, buy_num" and "?1, ?2, ?3".
        std::string names = "patient_id";
        std::string places = "?1";
        std::vector<SqlValue> values{patientId};
        for (const auto& [column, value] : columns) {
            names += ", " + column;
            values.push_back(value);
            // The value is pushed first, so the new size is that value's own placeholder number.
            places += ", ?" + std::to_string(values.size());
        }
        std::int64_t id = 0;
        // The insert and the reading of its row id share one transaction, so that the id belongs
        // to this insert.
        context.database.transaction([&] {
            context.database.execute("INSERT INTO patient_drugs (" + names + ") VALUES (" + places + ")", values);
            id = context.database.lastInsertRowId();
        });
        return successReply({{"patientDrugId", std::to_string(id)}});
    });

    routes.add("PUT", "/drugs/patientDrugs", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        SqlRow entry = requireOwnEntry(staff, context, request.requiredForm("patientDrugId"));
        // An entry stays with its patient: the form must name the stored one, and entryColumns has
        // no key that writes patient_id.
        if (request.requiredForm("patientId") != entry.text("patient_id"))
            throw forbidden("the entry is another patient's");
        auto columns = entryColumns(request);
        // Without this return the statement would have an empty SET list, which is not valid SQL.
        if (columns.empty()) return successReply();
        std::string assignments;
        std::vector<SqlValue> values;
        for (const auto& [column, value] : columns) {
            values.push_back(value);
            assignments += (assignments.empty() ? "" : ", ") + column + " = ?" + std::to_string(values.size());
        }
        // The id goes in last and its placeholder is the final size. Two columns give "drug_name =
        // ?1, buy_num = ?2 WHERE patient_drug_id = ?3".
        values.push_back(entry.integer("patient_drug_id"));
        context.database.execute(
            "UPDATE patient_drugs SET " + assignments + " WHERE patient_drug_id = ?" + std::to_string(values.size()),
            values);
        return successReply({{"id", entry.text("patient_drug_id")}});
    });

    routes.add("DELETE", "/drugs/patientDrugs", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        // Unlike the update, the delete takes its id from the query. The row is held in entry, so
        // the reply can still name it after the deletion.
        SqlRow entry = requireOwnEntry(staff, context, request.requiredQuery("patientDrugId"));
        context.database.execute("DELETE FROM patient_drugs WHERE patient_drug_id = ?1",
                                 {entry.integer("patient_drug_id")});
        return successReply({{"id", entry.text("patient_drug_id")}});
    });

    routes.add("GET", "/drugs/libs/drugs", [](const SandboxRequest& request, RouteContext& context) {
        // The result is dropped on purpose of the check alone: the library is the same for all
        // stores, so only being signed in matters.
        requireSignedInStaff(request, context);
        const std::string since = requireVersionDay(request.requiredQuery("version"));
        // MAX without GROUP BY gives one row even for an empty table, so at(0) is valid there and
        // IFNULL turns the null into empty text.
        const std::string current =
            context.database.query("SELECT IFNULL(MAX(version), '') AS v FROM drug_library").at(0).text("v");
        // The comparison is strict, so rows of the very day the client names are not sent again.
        auto rows =
            context.database.query("SELECT * FROM drug_library WHERE version > ?1 ORDER BY version, drug_id", {since});
        // Nothing newer is answered as an error reply with its own code, not as an empty list.
        if (rows.empty()) throw ReplyError(kUpToDate, "已经是最新版本");
        nlohmann::json drugs = nlohmann::json::array();
        for (const auto& row : rows) {
            drugs.push_back({{"id", row.text("drug_id")},
                             {"drugName", row.text("drug_name")},
                             {"spec", row.text("spec")},
                             {"productPlace", row.text("product_place")},
                             {"drugNo", row.text("drug_no")},
                             {"drugImgUrl", row.text("drug_img_url")}});
        }
        return successReply({{"drugs", drugs}, {"currentVersion", current}});
    });
}

// Constructed during static initialization, which hands addMedicationRoutes over without a call
// from elsewhere in this file.
const RouteRegistration registered("medication", addMedicationRoutes);

}  // namespace

}  // namespace sandbox
