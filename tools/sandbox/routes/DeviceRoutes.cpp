// Glucose readings from the Bluetooth meter, and the network meters bound to
// the members of the staff member's branch store.

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <cmath>
#include <cstdlib>

namespace sandbox {

namespace {

// Stores glucose readings from the Bluetooth meter and lists, binds and unbinds the network meters
// of a patient. Each route first calls requireSignedInStaff and then requireOwnPatient, so no
// reading or meter is touched for a patient outside the staff member's store. A reading's fields
// are checked one after the other, graded by gradeOf and then inserted. A binding is held in the
// patient_id column of gprs_meters: the POST route fills it and the DELETE route sets it to NULL.
constexpr std::int64_t kBound = 200;

// 403 unless the patient is one of a member of the staff member's store.
void requireOwnPatient(const SignedInStaff& staff, RouteContext& context, const std::string& patientId) {
    // The id may match either of a member's two patient ids. The last condition keeps an empty
    // patientId from matching a member whose second id is empty.
    auto rows = context.database.query(
        "SELECT 1 FROM members WHERE branch_store_id = ?1 AND (patient_id = ?2 OR patient_id2 = ?2) AND ?2 != ''",
        {staff.branchStoreId(), patientId});
    if (rows.empty()) throw forbidden("not a patient of this store");
}

double requiredBloodSugar(const SandboxRequest& request) {
    const std::string text = request.requiredForm("bloodsugar");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text has to be a number: "5.6x" stops strtod at the x. The empty test is needed
    // because strtod would then leave end on the terminator and return 0. isfinite rejects NaN,
    // which both range comparisons would let through.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0 || value > 409.5)
        throw badRequest("bloodsugar must be 0 to 409.5");
    return value;
}

std::int64_t requiredStage(const SandboxRequest& request) {
    const std::string text = request.requiredForm("stage");
    if (text.size() != 1 || text[0] < '1' || text[0] > '4') throw badRequest("stage must be 1 to 4");
    return text[0] - '0';
}

bool consistsOf(const std::string& text, std::size_t length, const char* characters) {
    return text.size() == length && text.find_first_not_of(characters) == std::string::npos;
}

bool isAcquisitionTime(const std::string& text) {
    // The digit test has to come first, since substr and stoi below rely on 14 digits. Month, day,
    // hour, minute and second start at 4, 6, 8, 10 and 12; the year is left open, and the day is
    // checked against 31 in each month.
    if (!consistsOf(text, 14, "0123456789")) return false;
    auto part = [&](std::size_t at) { return std::stoi(text.substr(at, 2)); };
    return part(4) >= 1 && part(4) <= 12 && part(6) >= 1 && part(6) <= 31 && part(8) <= 23 && part(10) <= 59 &&
           part(12) <= 59;
}

// The grade of a reading: fasting (early morning, before a meal) or not.
std::int64_t gradeOf(double value, std::int64_t stage) {
    // A value equal to an upper limit still gets the lower grade. 6.5 is above 6.1 but not above
    // 7.0, so stage 1 gives grade 3; at stage 3 it is within 7.8 and gives grade 2. Below 3.9 the
    // stage makes no difference.
    const bool fasting = stage <= 2;
    if (value < 3.9) return 1;
    if (value <= (fasting ? 6.1 : 7.8)) return 2;
    if (value <= (fasting ? 7.0 : 11.1)) return 3;
    return 4;
}

std::int64_t requiredKind(const std::string& text) {
    if (text != "1" && text != "2") throw badRequest("type must be 1 or 2");
    return text[0] - '0';
}

void addDeviceRoutes(SandboxRoutes& routes) {
    routes.add("POST", "/measurements/bss/bluetoothBss", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredForm("patientId");
        requireOwnPatient(staff, context, patientId);
        const std::int64_t stage = requiredStage(request);
        const double value = requiredBloodSugar(request);
        const std::string time = request.requiredForm("acquisitionTime");
        if (!isAcquisitionTime(time)) throw badRequest("acquisitionTime must be yyyyMMddHHmmss");
        const std::string imei = request.requiredForm("imei");
        if (!consistsOf(imei, 16, "0123456789ABCDEF")) throw badRequest("imei must be 16 hexadecimal digits");
        const std::int64_t status = gradeOf(value, stage);
        // The value is stored as whole tenths, rounded by llround where a plain cast would cut
        // off: 5.68 becomes 57, not 56.
        context.database.execute(
            "INSERT INTO glucose_readings (patient_id, employee_user_id, acquisition_time, tenths, stage, imei, status)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            {patientId, staff.userId(), time, static_cast<std::int64_t>(std::llround(value * 10)), stage, imei,
             status});
        return successReply({{"id", std::to_string(context.database.lastInsertRowId())}, {"status", status}});
    });

    routes.add("GET", "/devices/gprs/patientDevices/binding", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredQuery("patientId");
        requireOwnPatient(staff, context, patientId);
        nlohmann::json list = nlohmann::json::array();
        for (const auto& meter : context.database.query(
                 "SELECT imei, type FROM gprs_meters WHERE patient_id = ?1 ORDER BY imei", {patientId}))
            list.push_back({{"imei", meter.text("imei")}, {"type", meter.integer("type")}});
        return successReply({{"deviceList", list}});
    });

    routes.add(
        "POST", "/devices/gprs/patientDevices/binding", [](const SandboxRequest& request, RouteContext& context) {
            SignedInStaff staff = requireSignedInStaff(request, context);
            const std::string patientId = request.requiredForm("patientId");
            requireOwnPatient(staff, context, patientId);
            const std::string imei = request.requiredForm("imei");
            const std::int64_t kind = requiredKind(request.requiredForm("type"));
            // A meter has to exist with this imei and type and be free. One that is already bound
            // is refused even when it is bound to the same patient, so moving a meter takes an
            // unbinding first.
            auto meters = context.database.query("SELECT patient_id FROM gprs_meters WHERE imei = ?1 AND type = ?2",
                                                 {imei, kind});
            if (meters.empty()) throw ReplyError(ErrorCode::deviceNotFound, "设备不存在");
            if (!meters[0].text("patient_id").empty()) throw ReplyError(ErrorCode::deviceAlreadyBound, "设备已绑定");
            context.database.execute("UPDATE gprs_meters SET patient_id = ?1 WHERE imei = ?2", {patientId, imei});
            return successReply({{"error", kBound}});
        });

    routes.add("DELETE", "/devices/gprs/patientDevices/binding",
               [](const SandboxRequest& request, RouteContext& context) {
                   SignedInStaff staff = requireSignedInStaff(request, context);
                   const std::string patientId = request.requiredQuery("patientId");
                   requireOwnPatient(staff, context, patientId);
                   const std::string imei = request.requiredQuery("imei");
                   const std::int64_t kind = requiredKind(request.requiredQuery("type"));
                   // The conditions sit in the UPDATE itself, so a count of 0 covers an unknown
                   // meter, a wrong type and a meter bound to someone else or to nobody. NULL
                   // makes the meter free for the binding route again.
                   const int changed = context.database.execute(
                       "UPDATE gprs_meters SET patient_id = NULL WHERE imei = ?1 AND type = ?2 AND patient_id = ?3",
                       {imei, kind, patientId});
                   if (changed == 0) throw ReplyError(ErrorCode::deviceNotFound, "设备不存在");
                   return successReply();
               });
}

const RouteRegistration registered("devices", addDeviceRoutes);

}  // namespace

}  // namespace sandbox
