// A patient's health data, for the staff member's own patient record or a
// patient of a member of their branch store: the base information (gender
// and birthday), the whole health profile with its save, the case photos and
// the measurement history of six laboratory values.

#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/LocalTime.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

namespace sandbox {

namespace {

// The length must match exactly, so callers can cut fixed positions out of a text that passed. An
// empty text passes only for length 0.
bool isDigits(const std::string& text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text) {
        // std::isdigit is undefined for negative values other than EOF, and a char above 127 may
        // be negative, so the cast comes first.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// "yyyy-MM-dd" with a month and day that exist in some year.
bool isDay(const std::string& text) {
    // The size test runs first because the two index reads after it need at least eight
    // characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    // The digit checks must come before std::stoi, which throws on a text without a number and
    // would accept a sign or leading blanks, such as "+1".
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
    // An empty id stops here, before it can be compared with an own patient_id, patient_id or
    // patient_id2 that is empty as well.
    if (patientId.empty()) throw badRequest("no patient");
    // The staff member's own patient record needs no membership, so the members table is not
    // asked.
    if (patientId == staff.record.text("patient_id")) return patientId;
    // A members row can name two patients, and a match on either one is enough. The branch store
    // is part of the condition, so a patient known only to another store finds no row.
    auto members = context.database.query(
        "SELECT 1 FROM members WHERE branch_store_id = ?1 AND (patient_id = ?2 OR patient_id2 = ?2)",
        {staff.branchStoreId(), patientId});
    // A patient who does not exist and one of another store get the same reply. Handlers must call
    // this before they read or write health data, as the queries after it filter by patient or
    // entry id, not by store.
    if (members.empty()) throw forbidden("not a patient of the branch store");
    return patientId;
}

// "yyyy-MM-dd HH:mm:ss" of 14 digits; anything else unchanged.
std::string readableStamp(const std::string& stamp) {
    // Only the count of digits is checked, not whether they form a real time. "20240305143000"
    // becomes "2024-03-05 14:30:00", while a stamp that already has separators comes back as it
    // is.
    if (!isDigits(stamp, 14)) return stamp;
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(8, 2) + ":" +
           stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

// "yyyy-MM-dd" of a "yyyyMMdd" or "yyyy-MM-dd" day; empty for anything else.
std::string dayOf(const std::string& text) {
    // A day already in the kept form is returned at once; only the eight digit form needs
    // rebuilding.
    if (isDay(text)) return text;
    if (!isDigits(text, 8)) return "";
    const std::string day = text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
    // The rebuilt text goes through isDay for its month and day ranges: "20240305" gives
    // "2024-03-05", but "20241305" has month 13 and gives an empty text. The save route turns that
    // empty text into a 400.
    return isDay(day) ? day : "";
}

bool isFiniteNumber(const std::string& text) {
    // std::strtod skips leading white space by itself, so a text such as " 5" has to be refused
    // beforehand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text, so "5kg" fails. std::isfinite refuses "inf"
    // and "nan", and also "1e999", which overflows to infinity.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

bool isInteger(const std::string& text) {
    // One leading minus sign is skipped; a plus sign is not, so "+5" fails the digit check.
    const std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    // A lone "-" fails because nothing follows the sign. At most 18 characters are allowed, sign
    // included, so a text that passes fits a 64-bit integer and std::strtoll in profileOf cannot
    // overflow on it.
    return text.size() > start && text.size() < 19 && isDigits(text.substr(start), text.size() - start);
}

// The profile's keys besides the base information's, by how they are kept.
enum class ProfileKey { Text, Real, Integer };

// The table decides two things: which keys the save route accepts, through checkedValue, and how
// profileOf turns the stored text back into JSON. It is built once, on the first call, and the
// returned reference stays valid because the map is static.
const std::map<std::string, ProfileKey>& profileKeys() {
    static const std::map<std::string, ProfileKey> keys = [] {
        std::map<std::string, ProfileKey> table = {
            {"patientName", ProfileKey::Text}, {"msCardId", ProfileKey::Text}, {"relativePhone", ProfileKey::Text},
            {"height", ProfileKey::Real},      {"weight", ProfileKey::Real},   {"labourLevel", ProfileKey::Integer},
        };
        // These keys are all kept as integers, so they share one loop instead of a pair each.
        // Nothing limits them to 0 and 1; isInteger is the only check on their value.
        for (const char* flag :
             {"neverDrinkSmoke",  "isSmoke",          "isDrink",         "neverHaveDevice",   "isHavingBpDevice",
              "isHavingBsDevice", "neverTakeDrugs",   "isTakingDds",     "isTakingNsaids",    "isTakingAhds",
              "isTakingApds",     "isTakingLlds",     "isTakingAads",    "isTakingBabds",     "isTakingAdds",
              "isTakingPids",     "isTakingAgds",     "isTakingAtds",    "neverHaveDm",       "isHavingDmFhod",
              "isHavingDm1",      "isHavingDm2",      "isHavingDmG",     "isHavingDmS",       "neverHaveGdc",
              "isHavingGdcDn",    "isHavingGdcDr",    "isHavingGdcDf",   "isHavingGdcDci",    "isHavingGdcPsd",
              "neverHaveHtn",     "isHavingHtnFfoh",  "isHavingHtnP",    "isHavingHtnS",      "neverHaveHtnc",
              "isHavingHtncHe",   "isHavingHtncAaad", "isHavingHtncHrd", "isHavingHtncRaafc", "neverHaveCd",
              "isHavingCdTia",    "isHavingCdHf",     "isHavingCdMi",    "isHavingCdOhd",     "isHavingCdFhoa",
              "isHavingCdHs",     "isHavingCdCah",    "isHavingCdFhos",  "neverHaveCtd",      "isHavingCtdAlf",
              "isHavingCtdRdf",   "isHavingCtdCdf",   "isHavingCtdApf",  "isHavingCtdE",      "isHavingCtdGr",
              "neverHaveAbl",     "isHavingAbl",      "neverHaveMah",    "isHavingMahPcs",    "isHavingMahCps",
              "isHavingMahSfs",   "isHavingMahAs",    "isHavingMahAls"}) {
            // emplace leaves an existing entry alone, so a key that is also in the list above
            // would keep the kind given there.
            table.emplace(flag, ProfileKey::Integer);
        }
        return table;
    }();
    return keys;
}

// The value of a profile key as it is kept; 400 for an unknown key or a
// value of the wrong kind.
std::string checkedValue(const std::string& key, const std::string& value) {
    auto found = profileKeys().find(key);
    // The laboratory keys such as "valueTc" are not in the table and so are refused here; those
    // values change only through the history routes.
    if (found == profileKeys().end()) throw badRequest("unknown profile key " + key);
    // A Text value passes without a check, even when it is empty. The two other kinds must parse,
    // since profileOf converts them later without testing for errors.
    if (found->second == ProfileKey::Real && !isFiniteNumber(value)) throw badRequest(key + " is not a number");
    if (found->second == ProfileKey::Integer && !isInteger(value)) throw badRequest(key + " is not an integer");
    // The value stays text, exactly as sent, because all kinds share one value column. The
    // conversion to a number happens on reading.
    return value;
}

// The history types 1 to 6 and the profile's key of each one's latest value.
const char* const kLaboratoryKeys[] = {"valueHbalc", "valueTc", "valueHdl", "valueTg", "valueFbg", "valueLdl"};

// Builds the profile in layers: fixed defaults, the name from the membership, the base
// information, the saved keys and then the latest laboratory values. A later layer overwrites an
// earlier one. The caller must already have checked that the patient is reachable.
nlohmann::json profileOf(RouteContext& context, const std::string& patientId) {
    // Nothing below sets "address" or "msCardName", so both are sent empty.
    nlohmann::json profile = {{"patientId", patientId}, {"address", ""}, {"msCardName", ""}};
    // The CASE picks the name that belongs to the matching id: patient_name for patient_id,
    // otherwise patient_name2.
    auto names = context.database.query(
        "SELECT CASE WHEN patient_id = ?1 THEN patient_name ELSE patient_name2 END AS name FROM members"
        " WHERE patient_id = ?1 OR patient_id2 = ?1",
        {patientId});
    // This name is only a starting value. A "patientName" saved in health_profile_values replaces
    // it in the loop below.
    profile["patientName"] = names.empty() ? "" : names[0].text("name");
    auto base = context.database.query("SELECT * FROM patient_base_infos WHERE patient_id = ?1", {patientId});
    // Sex 0 stands for a patient without a base row; the save route accepts only 1 and 2.
    profile["sex"] = base.empty() ? 0 : base[0].integer("sex");
    profile["birthday"] = base.empty() ? "" : base[0].text("birthday");
    profile["telephone"] = base.empty() ? "" : base[0].text("telephone");
    profile["updateTime"] = base.empty() ? "" : base[0].text("update_time");
    for (const SqlRow& row :
         context.database.query("SELECT key, value FROM health_profile_values WHERE patient_id = ?1", {patientId})) {
        const std::string key = row.text("key");
        const std::string value = row.text("value");
        // at() throws std::out_of_range for a stored key that the table lacks. If a key is removed
        // from profileKeys, its stored rows must go too, or the profile of each patient who has
        // one can no longer be read.
        switch (profileKeys().at(key)) {
        case ProfileKey::Text: profile[key] = value; break;
        case ProfileKey::Real: profile[key] = std::strtod(value.c_str(), nullptr); break;
        case ProfileKey::Integer: profile[key] = std::strtoll(value.c_str(), nullptr, 10); break;
        }
    }
    // History types count from 1 and the key array from 0, hence type - 1: type 4 reads
    // kLaboratoryKeys[3], "valueTg". The array and this range must change together.
    for (int type = 1; type <= 6; ++type) {
        // The newest entry wins, and the higher id decides between entries with the same
        // create_date. Stamps from the POST route have 14 digits, so their text order is also
        // their order in time.
        auto latest = context.database.query(
            "SELECT value FROM health_histories WHERE patient_id = ?1 AND type = ?2"
            " ORDER BY create_date DESC, id DESC LIMIT 1",
            {patientId, std::int64_t{type}});
        // Without an entry of this type the key is left out of the reply altogether, rather than
        // sent as 0.
        if (!latest.empty()) profile[kLaboratoryKeys[type - 1]] = std::strtod(latest[0].text("value").c_str(), nullptr);
    }
    return profile;
}

// The handlers check the sign-in first and the patient next, and touch health data only after
// that. A failed check throws, so the rest of the handler does not run.
void addHealthProfileRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/profiles/healthProfiles/baseInfos", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredQuery("patientId"));
        auto rows = context.database.query("SELECT * FROM patient_base_infos WHERE patient_id = ?1", {patientId});
        // A reachable patient without saved base information gets the same three keys with blank
        // values, not an error.
        if (rows.empty()) return successReply({{"sex", 0}, {"birthday", ""}, {"telephone", ""}});
        return successReply({{"sex", rows[0].integer("sex")},
                             {"birthday", rows[0].text("birthday")},
                             {"telephone", rows[0].text("telephone")}});
    });

    routes.add("GET", "/profiles/healthProfiles", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredQuery("patientId"));
        return successReply(profileOf(context, patientId));
    });

    // The profile's keys it carries; the others stay as they are. The base
    // information sends "updateTime" and the birthday as "yyyy-MM-dd", the
    // profile editor the birthday as "yyyyMMdd".
    routes.add("PUT", "/profiles/healthProfiles", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredForm("patientId"));
        // The server's local time is the default and has the same 14 digits as a sent
        // "updateTime", which replaces it in the loop.
        std::string updateTime = localTimeText(std::time(nullptr), "%Y%m%d%H%M%S");
        // The loop only checks and collects; the writes start after it. One bad key or value
        // therefore refuses the whole request before anything is stored.
        std::map<std::string, std::string> values;
        // An empty optional means that the form did not carry the key, so the stored value is left
        // as it is.
        std::optional<std::int64_t> sex;
        std::optional<std::string> birthday;
        for (const auto& [key, value] : request.form) {
            if (key == "patientId") continue;
            if (key == "updateTime") {
                if (!isDigits(value, 14)) throw badRequest("updateTime is not 14 digits");
                updateTime = value;
            } else if (key == "sex") {
                if (value != "1" && value != "2") throw badRequest("sex is 1 or 2");
                sex = value == "1" ? 1 : 2;
            } else if (key == "birthday") {
                // dayOf brings both accepted forms to "yyyy-MM-dd", so the column holds one format
                // whichever screen sent the day.
                birthday = dayOf(value);
                if (birthday->empty()) throw badRequest("birthday is not yyyyMMdd or yyyy-MM-dd");
            } else {
                // Every key not handled above must be in the profileKeys table, otherwise
                // checkedValue throws a 400.
                values[key] = checkedValue(key, value);
            }
        }
        // The UPDATE statements below change nothing when the patient has no row, so one is
        // created first. An existing row is kept with all its values.
        context.database.execute(
            "INSERT INTO patient_base_infos (patient_id) VALUES (?1) ON CONFLICT (patient_id) DO NOTHING", {patientId});
        if (sex) {
            context.database.execute("UPDATE patient_base_infos SET sex = ?2 WHERE patient_id = ?1", {patientId, *sex});
        }
        if (birthday) {
            context.database.execute("UPDATE patient_base_infos SET birthday = ?2 WHERE patient_id = ?1",
                                     {patientId, *birthday});
        }
        // Each key has its own row per patient. A key sent again replaces the old value, and keys
        // that were not sent keep theirs.
        for (const auto& [key, value] : values) {
            context.database.execute(
                "INSERT INTO health_profile_values (patient_id, key, value) VALUES (?1, ?2, ?3)"
                " ON CONFLICT (patient_id, key) DO UPDATE SET value = excluded.value",
                {patientId, key, value});
        }
        // This runs on each accepted save, even when the form carries nothing but the patient.
        context.database.execute("UPDATE patient_base_infos SET update_time = ?2 WHERE patient_id = ?1",
                                 {patientId, updateTime});
        return successReply({{"id", patientId}});
    });

    routes.add("GET", "/images/patients/images", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredQuery("patientId"));
        const std::int64_t type = request.requiredQueryInteger("type", 1, 9);
        nlohmann::json photos = nlohmann::json::array();
        for (const SqlRow& row : context.database.query(
                 "SELECT id, img_url, create_date FROM patient_images WHERE patient_id = ?1 AND type = ?2 ORDER BY id",
                 {patientId, type})) {
            // The id is sent as text, and imageAddress builds the photo's address from the stored
            // img_url and the image base URL.
            photos.push_back({{"id", std::to_string(row.integer("id"))},
                              {"imgUrl", imageAddress(row.text("img_url"), context.imageBaseURL)},
                              {"createDate", row.text("create_date")}});
        }
        return successReply({{"patientImgList", photos}});
    });

    routes.add("GET", "/profiles/healthHistorys", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredQuery("patientId"));
        const std::int64_t type = request.requiredQueryInteger("type", 1, 6);
        nlohmann::json history = nlohmann::json::array();
        // The order is the same as in profileOf, so the first entry here is the one the profile
        // shows as the latest value of that type.
        for (const SqlRow& row : context.database.query("SELECT id, value, create_date FROM health_histories"
                                                        " WHERE patient_id = ?1 AND type = ?2"
                                                        " ORDER BY create_date DESC, id DESC",
                                                        {patientId, type})) {
            // The value is stored as text and sent as a number, and the 14 digit stamp is made
            // readable only for the reply.
            history.push_back({{"id", std::to_string(row.integer("id"))},
                               {"value", std::strtod(row.text("value").c_str(), nullptr)},
                               {"createDate", readableStamp(row.text("create_date"))}});
        }
        return successReply({{"history", history}});
    });

    routes.add("POST", "/profiles/healthHistorys", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::string patientId = requireReachablePatient(staff, context, request.requiredForm("patientId"));
        const std::string type = request.requiredForm("type");
        // The size is tested before type[0] is read. With exactly one character from '1' to '6',
        // the subtraction of '0' below gives the number: '4' - '0' is 4.
        if (type.size() != 1 || type[0] < '1' || type[0] > '6') throw badRequest("type is 1 to 6");
        const std::string value = request.requiredForm("value");
        if (!isFiniteNumber(value)) throw badRequest("value is not a number");
        const std::string createDate = request.requiredForm("createDate");
        // Other lengths would break the text ordering by create_date and would be passed through
        // unformatted by readableStamp.
        if (!isDigits(createDate, 14)) throw badRequest("createDate is not 14 digits");
        context.database.execute(
            "INSERT INTO health_histories (patient_id, type, value, create_date) VALUES (?1, ?2, ?3, ?4)",
            {patientId, std::int64_t{type[0] - '0'}, value, createDate});
        // The id must be read directly after the INSERT, since another insert on the same
        // connection would change it.
        return successReply({{"id", std::to_string(context.database.lastInsertRowId())}});
    });

    routes.add("DELETE", "/profiles/healthHistorys", [](const SandboxRequest& request, RouteContext& context) {
        SignedInStaff staff = requireSignedInStaff(request, context);
        const std::int64_t id = request.requiredQueryInteger("id", 1, INT64_MAX);
        // The request names only the entry, so its patient has to be read from the row before
        // access can be checked.
        auto rows = context.database.query("SELECT patient_id FROM health_histories WHERE id = ?1", {id});
        if (rows.empty()) throw badRequest("no such entry");
        // The returned id is not needed; the call is made for its 403, which must come before the
        // DELETE.
        requireReachablePatient(staff, context, rows[0].text("patient_id"));
        context.database.execute("DELETE FROM health_histories WHERE id = ?1", {id});
        return successReply();
    });
}

// Constructing this object hands over the routes during static initialisation, so nothing in the
// file calls addHealthProfileRoutes directly.
const RouteRegistration registered("health-profiles", addHealthProfileRoutes);

}  // namespace

}  // namespace sandbox
