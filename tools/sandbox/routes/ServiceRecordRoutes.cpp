// The service records that the staff of a branch store keep about its
// members' patients, and the tags of those patients.

#include "platform/foundation/NSDateFormatter.h"
#include "restcodes/ErrorCode.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

namespace sandbox {

namespace {

// Keeps service records per patient and store, and sets or clears tags on patients. Each route
// first finds the signed-in staff member, then checks that the patient or record belongs to that
// person's store before data is read or changed; a failed check throws and ends the request.
// Moments are stored as 14 digits, so comparing them as text also orders them by time, which the
// window query relies on.
constexpr const char* kTimestamp = "yyyyMMddHHmmss";
// The title a record added by the application gets.
constexpr const char* kNewRecordTitle = "到店服务";
// Stored in the row together with the title, so a new value here affects only records added
// afterwards.
constexpr const char* kNewRecordColor = "#2ac4fb";

// 403 unless the patient is one of a member of the staff member's store.
void requireStorePatient(const SignedInStaff& staff, RouteContext& context, const std::string& patientId) {
    // A member row can name two patients, and either one counts. The last condition refuses an
    // empty id, which would otherwise match members whose second patient column is an empty
    // string.
    auto rows = context.database.query(
        "SELECT 1 FROM members WHERE branch_store_id = ?1 AND (patient_id = ?2 OR patient_id2 = ?2) AND ?2 != ''",
        {staff.branchStoreId(), patientId});
    if (rows.empty()) throw forbidden("not a patient of this store");
}

// A moment of 14 digits that is a real date and time, else 400.
std::string requiredTimestamp(const std::string& text, const std::string& key) {
    // Both tests are needed: the length test refuses a shortened moment such as "201605011030" (12
    // characters) whatever the formatter makes of it, and the formatter refuses 14 characters that
    // are not a moment.
    if (text.size() != 14 || !platform::NSDateFormatter(kTimestamp).dateFromString(text))
        throw badRequest(key + " must be yyyyMMddHHmmss");
    return text;
}

// A record's moment in another pattern; empty when it is not a moment.
std::string timestampAs(const std::string& timestamp, const char* pattern) {
    // For example, "20160501103000" with the pattern "yyyy-MM-dd" gives "2016-05-01". An
    // unreadable stored value yields empty text instead of an exception, so one such row does not
    // fail the whole list.
    const auto moment = platform::NSDateFormatter(kTimestamp).dateFromString(timestamp);
    return moment ? platform::NSDateFormatter(pattern).stringFromDate(*moment) : std::string();
}

// The createDate sent here has separators, unlike the 14 digits that the routes accept and the
// table stores.
nlohmann::json recordJson(const SqlRow& record) {
    return {{"id", record.integer("id")},
            {"createDate", timestampAs(record.text("create_date"), "yyyy-MM-dd HH:mm:ss")},
            {"content", record.text("content")},
            {"title", record.text("title")},
            {"titleColor", record.text("title_color")},
            {"point", record.integer("point")}};
}

void addServiceRecordRoutes(SandboxRoutes& routes) {
    // The patient's records of the window kept by the store: "dateList" (the
    // days with records, oldest first) and one array per day under its key.
    routes.add("GET", "/employees/services", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredQuery("patientId");
        const std::string start = requiredTimestamp(request.requiredQuery("startDate"), "startDate");
        const std::string end = requiredTimestamp(request.requiredQuery("endDate"), "endDate");
        // Runs after the dates are parsed, so a malformed date is answered with 400 even for a
        // patient of another store.
        requireStorePatient(staff, context, patientId);
        nlohmann::json reply = successReply();
        nlohmann::json days = nlohmann::json::array();
        // BETWEEN includes both ends of the window. A start later than the end matches nothing and
        // gives an empty dateList rather than an error. The id settles the order of records made
        // in the same second.
        for (const SqlRow& record :
             context.database.query("SELECT * FROM service_records WHERE patient_id = ?1 AND branch_store_id = ?2"
                                    " AND create_date BETWEEN ?3 AND ?4 ORDER BY create_date, id",
                                    {patientId, staff.branchStoreId(), start, end})) {
            const std::string day = timestampAs(record.text("create_date"), "yyyy-MM-dd");
            // Rows arrive in time order, so a day is added to the list once, at its first record.
            // Records at 20160501090000, 20160501150000 and 20160502080000 give the days
            // 2016-05-01 and 2016-05-02, with arrays of two and one. The day keys sit beside the
            // fields of successReply, at the top level of the reply.
            if (!reply.contains(day)) {
                days.push_back(day);
                reply[day] = nlohmann::json::array();
            }
            reply[day].push_back(recordJson(record));
        }
        reply["dateList"] = days;
        return reply;
    });

    routes.add("POST", "/employees/services/service", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredForm("patientId");
        const std::string content = request.requiredForm("content");
        const std::string createDate = requiredTimestamp(request.requiredForm("createDate"), "createDate");
        // Only adding refuses empty text; the PUT route below accepts it, so a record can be
        // emptied later but not created empty.
        if (content.empty()) throw badRequest("content must not be empty");
        requireStorePatient(staff, context, patientId);
        // The store and the author come from the sign-in, not from the form, so a request cannot
        // file a record under another store or colleague.
        context.database.execute(
            "INSERT INTO service_records (patient_id, branch_store_id, employee_user_id, create_date, title,"
            " title_color, content, point) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)",
            {patientId, staff.branchStoreId(), staff.userId(), createDate, kNewRecordTitle, kNewRecordColor, content});
        // Must directly follow the insert, since another insert on the same connection would
        // change the value. The id goes out as text here but as a number in recordJson.
        return successReply({{"id", std::to_string(context.database.lastInsertRowId())}});
    });

    // Changes the text (an empty one too) of a record of the store.
    routes.add("PUT", "/employees/services/service", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string id = request.requiredForm("id");
        const std::string content = request.requiredForm("content");
        // The store condition is part of the update itself, so no separate lookup is needed. Any
        // staff member of the store may change the record, not just its author. Saving identical
        // text still counts as a changed row in SQLite and succeeds.
        const int changed = context.database.execute(
            "UPDATE service_records SET content = ?1 WHERE CAST(id AS TEXT) = ?2 AND branch_store_id = ?3",
            {content, id, staff.branchStoreId()});
        // An unknown id and a record of another store get the same 403.
        if (changed == 0) throw forbidden("not a record of this store");
        return successReply();
    });
}

// The tag of the name, or 404.
SqlRow requiredTag(RouteContext& context, const std::string& name) {
    auto tags = context.database.query("SELECT * FROM member_tags WHERE name = ?1", {name});
    if (tags.empty()) throw ReplyError(ErrorCode::notFound, "no such tag");
    return tags[0];
}

// The tag the staff member sets or clears: one of the changeable tags, for a
// patient of the staff member's store.
std::string changeableTag(const SignedInStaff& staff, RouteContext& context, const std::string& patientId,
                          const std::string& branchStoreId, const std::string& tagName) {
    // The order decides which error is reported: wrong store, then foreign patient, then 404 for
    // an unknown tag, then 403 for a fixed one. The name comes back unchanged, so callers write
    // only a name that has passed all these checks.
    requireOwnStore(staff, branchStoreId);
    requireStorePatient(staff, context, patientId);
    if (requiredTag(context, tagName).integer("changeable") == 0) throw forbidden("the tag cannot be changed");
    return tagName;
}

void addMemberTagRoutes(SandboxRoutes& routes) {
    // Every changeable tag with "selected" 1 when the patient carries it, and
    // the fixed tags the patient carries.
    routes.add("GET", "/tags/patientTags/patient", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredQuery("patientId");
        requireOwnStore(staff, request.requiredQuery("branchStoreId"));
        requireStorePatient(staff, context, patientId);
        nlohmann::json changeable = nlohmann::json::array();
        nlohmann::json fixed = nlohmann::json::array();
        // The patient condition belongs in the join, not in a WHERE clause: there it would drop
        // the tags the patient does not carry, which must appear with selected 0. For those the
        // joined patient_id is NULL, so IS NOT NULL yields 0.
        for (const SqlRow& tag : context.database.query(
                 "SELECT t.name, t.content, t.changeable, p.patient_id IS NOT NULL AS selected FROM member_tags t"
                 " LEFT JOIN patient_member_tags p ON p.tag_name = t.name AND p.patient_id = ?1 ORDER BY t.position",
                 {patientId})) {
            nlohmann::json entry = {
                {"name", tag.text("name")}, {"content", tag.text("content")}, {"selected", tag.integer("selected")}};
            // A fixed tag the patient does not carry goes into neither list.
            if (tag.integer("changeable") != 0)
                changeable.push_back(entry);
            else if (tag.integer("selected") != 0)
                fixed.push_back(entry);
        }
        return successReply({{"patientTagListCanBeModified", changeable}, {"patientTagListCanNotBeModified", fixed}});
    });

    routes.add("POST", "/tags/patientTags/patient", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredForm("patientId");
        const std::string tag = changeableTag(staff, context, patientId, request.requiredForm("branchStoreId"),
                                              request.requiredForm("tagName"));
        // With OR IGNORE, a row that would break a unique key is skipped without an error, and the
        // reply is still a success.
        context.database.execute("INSERT OR IGNORE INTO patient_member_tags (patient_id, tag_name) VALUES (?1, ?2)",
                                 {patientId, tag});
        return successReply();
    });

    routes.add("DELETE", "/tags/patientTags/patient", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = request.requiredQuery("patientId");
        const std::string tag = changeableTag(staff, context, patientId, request.requiredQuery("branchStoreId"),
                                              request.requiredQuery("tagName"));
        // Clearing a tag the patient does not carry deletes no row and still succeeds, as the
        // count is not checked.
        context.database.execute("DELETE FROM patient_member_tags WHERE patient_id = ?1 AND tag_name = ?2",
                                 {patientId, tag});
        return successReply();
    });
}

const RouteRegistration records("service-records", addServiceRecordRoutes);
const RouteRegistration tags("member-tags", addMemberTagRoutes);

}  // namespace

}  // namespace sandbox
