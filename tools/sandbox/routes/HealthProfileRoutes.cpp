// A patient's base information (gender and birthday), for the staff member's
// own patient record or a patient of a member of their branch store.

#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <cctype>

namespace sandbox {

namespace {

bool isDigits(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "yyyy-MM-dd" with a month and day that exist in some year.
bool isDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    if (!isDigits(text.substr(0, 4), 4) || !isDigits(text.substr(5, 2), 2) || !isDigits(text.substr(8, 2), 2)) {
        return false;
    }
    const int month = std::stoi(text.substr(5, 2));
    const int day = std::stoi(text.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The patient of the request: 400 without one, 403 unless it is the staff
// member's own or a patient of a member of their branch store.
std::string requireReachablePatient(const SignedInStaff& staff, RouteContext& context, const std::string& patientId) {
    if (patientId.empty()) throw badRequest("no patient");
    if (patientId == staff.record.text("patient_id")) return patientId;
    auto members = context.database.query(
        "SELECT 1 FROM members WHERE branch_store_id = ?1 AND (patient_id = ?2 OR patient_id2 = ?2)",
        {staff.branchStoreId(), patientId});
    if (members.empty()) throw forbidden("not a patient of the branch store");
    return patientId;
}

void addHealthProfileRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/profiles/healthProfiles/baseInfos", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredQuery("patientId"));
        auto rows = context.database.query("SELECT * FROM patient_base_infos WHERE patient_id = ?1", {patientId});
        if (rows.empty()) return successReply({{"sex", 0}, {"birthday", ""}, {"telephone", ""}});
        return successReply({{"sex", rows[0].integer("sex")},
                             {"birthday", rows[0].text("birthday")},
                             {"telephone", rows[0].text("telephone")}});
    });

    // The base fields of a profile; the fields it does not carry stay as they are.
    routes.add("PUT", "/profiles/healthProfiles", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredForm("patientId"));
        const std::string updateTime = request.requiredForm("updateTime");
        if (!isDigits(updateTime, 14)) throw badRequest("updateTime is not 14 digits");
        std::optional<std::int64_t> sex;
        std::optional<std::string> birthday;
        for (const auto& [key, value] : request.form) {
            if (key == "sex") {
                if (value != "1" && value != "2") throw badRequest("sex is 1 or 2");
                sex = value == "1" ? 1 : 2;
            } else if (key == "birthday") {
                if (!isDay(value)) throw badRequest("birthday is not yyyy-MM-dd");
                birthday = value;
            }
        }
        context.database.execute(
            "INSERT INTO patient_base_infos (patient_id) VALUES (?1) ON CONFLICT (patient_id) DO NOTHING", {patientId});
        if (sex) {
            context.database.execute("UPDATE patient_base_infos SET sex = ?2 WHERE patient_id = ?1", {patientId, *sex});
        }
        if (birthday) {
            context.database.execute("UPDATE patient_base_infos SET birthday = ?2 WHERE patient_id = ?1",
                                     {patientId, *birthday});
        }
        context.database.execute("UPDATE patient_base_infos SET update_time = ?2 WHERE patient_id = ?1",
                                 {patientId, updateTime});
        return successReply({{"id", patientId}});
    });
}

const RouteRegistration registered("health-profiles", addHealthProfileRoutes);

}  // namespace

}  // namespace sandbox
