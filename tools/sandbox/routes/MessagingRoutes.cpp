// The member-messaging side: the store's members by tag (the tag
// "Colleague" holds the store's colleagues), the reminder texts, the
// patient-education articles and their pages, the mass sends with the count
// of text messages left today, and the free call-back minutes left today.

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sandbox {

namespace {

// Text messages a staff member may send with mass sends a day.
constexpr std::int64_t kDailyTextMessages = 20;
// Used by textMessagesLeft both to divide and to multiply, which rounds a time in seconds down to
// the start of its day.
constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;

// The colleagues' tag: the store's staff, not a tag of members.
constexpr const char* kColleagueTag = "Colleague";

// A default-constructed json is null, so empty text leaves the key in the record with a null value
// instead of "".
nlohmann::json orNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

// A member as the messaging lists carry it, the picture at the storage's
// address; a missing name, picture or telephone number is null.
nlohmann::json memberRecord(const SqlRow& member, const RouteContext& context) {
    // Reads columns by name, so each query that feeds it must supply these six, with the IM
    // account under the name voip_account. That account is passed on as text even when empty,
    // unlike the nullable fields.
    return {{"userName", member.text("user_name")},
            {"patientName", orNull(member.text("patient_name"))},
            {"voipAccount", member.text("voip_account")},
            {"headImgUrl", orNull(imageAddress(member.text("head_img_url"), context.imageBaseURL))},
            {"telephone", orNull(member.text("telephone"))},
            {"userId", member.text("user_id")}};
}

// Ends before any WHERE so that membersOfTag can append a further JOIN or a condition, using the
// alias m for the member. The LEFT JOIN keeps members without an IM account, whose voip_account
// becomes empty text.
const char* const kMemberColumns =
    "SELECT m.user_id, m.user_name, m.patient_name, m.head_img_url, m.telephone,"
    " COALESCE(a.account, '') AS voip_account"
    " FROM members m LEFT JOIN im_member_accounts a ON a.member_user_id = m.user_id";

// The store's colleagues as member records.
nlohmann::json colleaguesOf(RouteContext& context, const SignedInStaff& staff) {
    // The query gives its columns the same names as kMemberColumns does, which lets memberRecord
    // serve colleagues and members alike.
    nlohmann::json colleagues = nlohmann::json::array();
    for (const SqlRow& colleague : context.database.query(
             "SELECT user_id, user_name, COALESCE(patient_name, '') AS patient_name,"
             " COALESCE(head_img_url, '') AS head_img_url, COALESCE(telephone, '') AS telephone, voip_account"
             " FROM msg_colleagues WHERE branch_store_id = ?1 ORDER BY user_id",
             {staff.branchStoreId()})) {
        colleagues.push_back(memberRecord(colleague, context));
    }
    return colleagues;
}

// The store's tag of that type (404 for a type of no tag of the store).
SqlRow requireStoreTag(RouteContext& context, const SignedInStaff& staff, const std::string& type) {
    // The tag row itself has no store condition here; the store comes from its tag type, hence the
    // join. A type that exists only for another store therefore gives the same 404 as an unknown
    // one.
    auto rows = context.database.query(
        "SELECT t.* FROM msg_tags t JOIN msg_tag_types k ON k.id = t.tag_type_id"
        " WHERE t.type = ?1 AND k.branch_store_id = ?2",
        {type, staff.branchStoreId()});
    if (rows.empty()) throw ReplyError(ErrorCode::notFound, "no such tag");
    return rows[0];
}

// The members of the store that carry the tag, by user id.
std::vector<SqlRow> membersOfTag(RouteContext& context, const SignedInStaff& staff, const SqlRow& tag) {
    // A tag flagged all_members stands for the whole store and needs no rows in msg_member_tags;
    // any such rows are not looked at.
    if (tag.integer("all_members") != 0) {
        return context.database.query(std::string(kMemberColumns) + " WHERE m.branch_store_id = ?1 ORDER BY m.user_id",
                                      {staff.branchStoreId()});
    }
    // The store condition is needed beside the tag type, because msg_member_tags is joined by user
    // id and type alone. The order by user id matches the branch above.
    return context.database.query(std::string(kMemberColumns) +
                                      " JOIN msg_member_tags g ON g.member_user_id = m.user_id"
                                      " WHERE g.type = ?1 AND m.branch_store_id = ?2 ORDER BY m.user_id",
                                  {tag.text("type"), staff.branchStoreId()});
}

// The staff member a request names by "employeeUserId" alone: the branch
// store, when the request names none, is the staff member's own.
SignedInStaff requireStaffByUserId(const SandboxRequest& request, RouteContext& context) {
    // The request is const, so the store is added to a copy that only the sign-in check sees.
    SandboxRequest named = request;
    if (!request.optionalQuery("branchStoreId")) {
        // The id is compared as text, so no conversion of the request's value can fail: "7" finds
        // user 7, "07" finds nobody.
        auto rows = context.database.query("SELECT branch_store_id FROM employees WHERE CAST(user_id AS TEXT) = ?1",
                                           {request.requiredQuery("employeeUserId")});
        // An unknown employee gets an empty store name, and requireSignedInStaff below still has
        // the decision on the request.
        named.query.push_back({"branchStoreId", rows.empty() ? "" : rows[0].text("branch_store_id")});
    }
    return requireSignedInStaff(named, context);
}

// The text messages the staff member has left today (the sandbox's day: the
// clock's seconds divided by whole days).
std::int64_t textMessagesLeft(RouteContext& context, const SignedInStaff& staff) {
    // Integer division drops the part of the day gone by: 200000 / 86400 is 2, so the day starts
    // at 172800.
    const std::int64_t dayStart = context.now() / kSecondsPerDay * kSecondsPerDay;
    // Only sends with send_sms = 1 use up the allowance, each by its number of recipients. The sum
    // always gives one row, and COALESCE makes it 0 on a day without sends, so rows[0] can be read
    // directly.
    auto rows = context.database.query(
        "SELECT COALESCE(SUM(recipients), 0) AS used FROM msg_mass_sends"
        " WHERE employee_user_id = ?1 AND send_sms = 1 AND sent_at >= ?2",
        {staff.record.integer("user_id"), dayStart});
    // With 15 used, 5 are left. The lower bound keeps the answer at 0 should the recorded sum be
    // above the daily number.
    return std::max<std::int64_t>(0, kDailyTextMessages - rows[0].integer("used"));
}

// Reads a required whole number from the form, with min and max both allowed. Missing keys are
// left to requiredForm; everything else that does not fit is a 400 naming the key.
std::int64_t requireChoice(const SandboxRequest& request, const std::string& key, std::int64_t min, std::int64_t max) {
    const std::string text = request.requiredForm(key);
    std::int64_t value = 0;
    std::istringstream in(text);
    // The eof test catches what follows the number: "2" reads up to the end and passes, "2x" stops
    // at the x and is refused.
    if (!(in >> value) || !in.eof() || value < min || value > max) throw badRequest("bad " + key);
    return value;
}

// ",id1,id2," as the member picker hands it: the ids, each a member of the
// store (403 for another store's, 400 for a malformed list or none).
std::vector<std::string> requireStoreMembers(RouteContext& context, const SignedInStaff& staff,
                                             const std::string& list) {
    // The shortest valid list is one digit between two commas. The length test comes first, so
    // front and back are not called on empty text and a lone "," cannot count as both ends.
    if (list.size() < 3 || list.front() != ',' || list.back() != ',') throw badRequest("bad userIds");
    // A set drops repeats, so ",12,15,12," yields two ids and the member named twice counts once
    // against the text message allowance.
    std::set<std::string> ids;
    std::istringstream in(list.substr(1, list.size() - 2));
    for (std::string id; std::getline(in, id, ',');) {
        // Digits only, so a sign, a blank or an empty item between two commas spoils the whole
        // list.
        if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            throw badRequest("bad userIds");
        }
        ids.insert(id);
    }
    // Runs only after the whole list has parsed, so a malformed list is a 400 whichever members it
    // names. The first id that fails ends the check; no partial list is returned.
    for (const std::string& id : ids) {
        auto rows =
            context.database.query("SELECT branch_store_id FROM members WHERE CAST(user_id AS TEXT) = ?1", {id});
        if (rows.empty()) throw ReplyError(ErrorCode::notFound, "no such member");
        if (rows[0].text("branch_store_id") != staff.branchStoreId()) throw forbidden("not a member of your store");
    }
    // The ids come out in the set's text order, in which "10" stands before "9".
    return {ids.begin(), ids.end()};
}

// The sender data of a mass send: a JSON object whose "user_data" is an object.
std::string requireUserData(const SandboxRequest& request) {
    const std::string text = request.requiredForm("userData");
    // With the last argument false, a parse error gives a discarded value instead of an exception.
    // That value is not an object, so the check below turns it into the 400.
    nlohmann::json data = nlohmann::json::parse(text, nullptr, false);
    // The order matters: contains guards the lookup, since operator[] on a non-const json object
    // would insert a missing key.
    if (!data.is_object() || !data.contains("user_data") || !data["user_data"].is_object()) {
        throw badRequest("bad userData");
    }
    // Returns the parsed object written out anew, so what gets stored is compact JSON without the
    // sender's spacing.
    return data.dump();
}

// Handles the POST of a mass send: who sends, what, to whom, and whether the day's allowance
// covers it. The single insert comes after all checks, so a refused request leaves no row and uses
// none of the allowance.
nlohmann::json massSend(const SandboxRequest& request, RouteContext& context) {
    // The messaging client sends everything in the form, its identity too.
    SandboxRequest named = request;
    // The form replaces the query in the copy, because the sign-in check looks for the identity
    // there. Parameters in the address itself play no part in it.
    named.query = request.form;
    const SignedInStaff staff = requireSignedInStaff(named, context);
    const std::int64_t type = requireChoice(request, "type", 1, 3);
    const std::int64_t sendSMS = requireChoice(request, "sendSMS", 0, 1);
    // Checked for being 0 or 1, but the value is not kept: the stored row has no column for it.
    requireChoice(request, "sendBM", 0, 1);
    const std::string messageId = request.requiredForm("messageId");
    if (messageId.empty()) throw badRequest("empty messageId");
    const std::string userData = requireUserData(request);
    // Searched as iterators so that a key's absence, which is form.end(), can be told from an
    // empty value.
    const auto tag = std::find_if(request.form.begin(), request.form.end(), [](auto& i) { return i.first == "tag"; });
    const auto ids =
        std::find_if(request.form.begin(), request.form.end(), [](auto& i) { return i.first == "userIds"; });
    // The two tests are equal when both keys are missing or both are present, so this one
    // comparison demands exactly one of them. Below, a missing tag therefore means that ids is
    // valid.
    if ((tag == request.form.end()) == (ids == request.form.end())) throw badRequest("either tag or userIds");
    std::int64_t recipients = 0;
    if (tag != request.form.end()) {
        // Counts the members the tag has at this moment; the stored number does not follow later
        // changes of the tag. The colleagues' tag has no special case here and is looked up like
        // any other.
        recipients = static_cast<std::int64_t>(
            membersOfTag(context, staff, requireStoreTag(context, staff, tag->second)).size());
    } else {
        recipients = static_cast<std::int64_t>(requireStoreMembers(context, staff, ids->second).size());
    }
    // Only type 2 has its messageId looked up, among the articles; for types 1 and 3 it merely has
    // to be non-empty.
    if (type == 2) {
        auto articles = context.database.query("SELECT id FROM msg_articles WHERE CAST(id AS TEXT) = ?1", {messageId});
        if (articles.empty()) throw ReplyError(ErrorCode::notFound, "no such article");
    }
    // A send that uses exactly what is left passes: with 5 left, 5 recipients are accepted and 6
    // refused. Without text messages the number of recipients is not limited here.
    if (sendSMS == 1 && recipients > textMessagesLeft(context, staff)) {
        throw ReplyError(ErrorCode::tooManyRequests, "今日短信数不足");
    }
    // textMessagesLeft sums these rows, so recipients, send_sms and sent_at are what later
    // requests are measured by. Of tag and user_ids, the one not given is stored as empty text.
    context.database.execute(
        "INSERT INTO msg_mass_sends (employee_user_id, branch_store_id, type, message_id, tag, user_ids, recipients,"
        " send_sms, user_data, sent_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
        {staff.record.integer("user_id"), staff.branchStoreId(), type, messageId,
         tag != request.form.end() ? tag->second : std::string(),
         ids != request.form.end() ? ids->second : std::string(), recipients, sendSMS, userData, context.now()});
    return successReply({{"count", recipients}});
}

void addMessagingRoutes(SandboxRoutes& routes) {
    routes.add("GET", "/friends/patients/tags/init", [](const SandboxRequest& request, RouteContext& context) {
        const SignedInStaff staff = requireStaffOfNamedStore(request, context);
        nlohmann::json types = nlohmann::json::array();
        // One query lists the store's tag types and a further one per type lists its tags, both in
        // their stored position. A type without tags still appears, with an empty list.
        for (const SqlRow& type : context.database.query(
                 "SELECT id, content FROM msg_tag_types WHERE branch_store_id = ?1 ORDER BY position",
                 {staff.branchStoreId()})) {
            nlohmann::json tags = nlohmann::json::array();
            for (const SqlRow& tag :
                 context.database.query("SELECT type, content FROM msg_tags WHERE tag_type_id = ?1 ORDER BY position",
                                        {type.integer("id")})) {
                tags.push_back({{"content", tag.text("content")}, {"type", tag.text("type")}});
            }
            types.push_back({{"content", type.text("content")}, {"tagList", tags}});
        }
        // The colleagues' group is added in code after the store's own types, so it comes last and
        // is there even for a store without any. Its tag carries kColleagueTag, which the two
        // routes below recognise.
        types.push_back({{"content", "店内同事"},
                         {"tagList", nlohmann::json::array({{{"content", "同事"}, {"type", kColleagueTag}}})}});
        return successReply({{"largeTagTypeList", types}});
    });

    routes.add("GET", "/friends/patients/tags", [](const SandboxRequest& request, RouteContext& context) {
        const SignedInStaff staff = requireStaffOfNamedStore(request, context);
        // Must come before requireStoreTag, which looks only in msg_tags and would answer 404 for
        // a tag that exists just as this constant.
        if (request.requiredQuery("patientTagType") == kColleagueTag) {
            return successReply({{"patientList", colleaguesOf(context, staff)}});
        }
        const SqlRow tag = requireStoreTag(context, staff, request.requiredQuery("patientTagType"));
        nlohmann::json members = nlohmann::json::array();
        for (const SqlRow& member : membersOfTag(context, staff, tag)) members.push_back(memberRecord(member, context));
        return successReply({{"patientList", members}});
    });

    // Counts by building the same lists as the route above, so both must treat the colleagues' tag
    // alike or the number and the list would differ.
    routes.add("GET", "/friends/patients/tags/count", [](const SandboxRequest& request, RouteContext& context) {
        const SignedInStaff staff = requireStaffOfNamedStore(request, context);
        if (request.requiredQuery("patientTagType") == kColleagueTag) {
            return successReply({{"count", colleaguesOf(context, staff).size()}});
        }
        const SqlRow tag = requireStoreTag(context, staff, request.requiredQuery("patientTagType"));
        return successReply({{"count", membersOfTag(context, staff, tag).size()}});
    });

    routes.add("POST", "/messages/patients/group", massSend);

    routes.add("GET", "/messages/patients/group/leftCount", [](const SandboxRequest& request, RouteContext& context) {
        // This request may leave out the branch store, so the staff member is found by user id,
        // unlike in the tag routes.
        const SignedInStaff staff = requireStaffByUserId(request, context);
        return successReply({{"leftCount", textMessagesLeft(context, staff)}});
    });

    routes.add("GET", "/messages/call/minutes/left", [](const SandboxRequest& request, RouteContext& context) {
        const SignedInStaff staff = requireStaffOfNamedStore(request, context);
        // The minutes belong to the store, not to the staff member; a store without a row has 0
        // left.
        auto rows = context.database.query("SELECT left_minutes FROM msg_call_minutes WHERE branch_store_id = ?1",
                                           {staff.branchStoreId()});
        return successReply({{"leftMinutes", rows.empty() ? 0 : rows[0].integer("left_minutes")}});
    });

    routes.add("GET", "/messages/libs/group", [](const SandboxRequest& request, RouteContext& context) {
        const SignedInStaff staff = requireStaffOfBareStore(request, context);
        nlohmann::json texts = nlohmann::json::array();
        for (const SqlRow& text : context.database.query(
                 "SELECT id, type, content FROM msg_remind_texts WHERE branch_store_id = ?1 ORDER BY id",
                 {staff.branchStoreId()})) {
            // A SQL null is held as nullptr_t in the value, which tells a missing kind from a kind
            // of 0. The column has to stay in the SELECT, because at() throws for a key that is
            // not there.
            nlohmann::json entry = {{"id", text.text("id")}, {"content", text.text("content")}};
            // A text of no kind is sent without "type" (a measurement reminder).
            if (!std::holds_alternative<std::nullptr_t>(text.values.at("type"))) entry["type"] = text.integer("type");
            texts.push_back(entry);
        }
        return successReply({{"groupMessageList", texts}});
    });

    routes.add("GET", "/articles/patientEdu/firstClass", [](const SandboxRequest&, RouteContext& context) {
        nlohmann::json classes = nlohmann::json::array();
        // Grouping names each class once, and its smallest position decides its place: a class
        // with articles at 3 and 1 comes before one at 2.
        for (const SqlRow& row : context.database.query(
                 "SELECT first_class FROM msg_articles GROUP BY first_class ORDER BY MIN(class_position)")) {
            classes.push_back(row.text("first_class"));
        }
        return successReply({{"firstClassList", classes}});
    });

    routes.add("GET", "/articles/patientEdu", [](const SandboxRequest& request, RouteContext& context) {
        nlohmann::json articles = nlohmann::json::array();
        for (const SqlRow& article :
             context.database.query("SELECT * FROM msg_articles WHERE first_class = ?1 ORDER BY deliver_date DESC",
                                    {request.requiredQuery("firstClass")})) {
            // The stored text "page" is a marker, not an address: article 7 then gets pageBaseURL
            // followed by "/patient-edu?id=7". Any other link is sent as stored.
            const std::string link = article.text("link");
            const std::string image = imageAddress(article.text("img_url"), context.imageBaseURL);
            articles.push_back({
                {"id", article.text("id")},
                {"firstClass", article.text("first_class")},
                {"secondClass", article.text("second_class")},
                {"title", article.text("title")},
                {"summary", article.text("summary")},
                {"content", article.text("content")},
                {"imgUrl", image.empty() ? nlohmann::json() : nlohmann::json(image)},
                {"linkUrl", link == "page" ? context.pageBaseURL + "/patient-edu?id=" + article.text("id") : link},
                {"deliverDate", article.text("deliver_date")},
                {"readerNum", article.text("reader_num")},
                {"tag", article.text("tag")},
            });
        }
        return successReply({{"pushMessageList", articles}});
    });

    // Answers with a web page in both cases instead of throwing an error reply. A missing id is
    // looked up as empty text and so takes the same way as an unknown one, to the 404 page.
    routes.addOutside("/sandbox-pages/patient-edu", [](const SandboxRequest& request, RouteContext& context) {
        const auto id = request.optionalQuery("id");
        auto rows = context.database.query("SELECT title, summary FROM msg_articles WHERE CAST(id AS TEXT) = ?1",
                                           {id.value_or("")});
        if (rows.empty()) return webPage(404, "no such article", "");
        return webPage(200, rows[0].text("title"), rows[0].text("summary"));
    });
}

// Constructing this object at program start is what passes addMessagingRoutes on; nothing in this
// file calls the function directly.
const RouteRegistration registered("messaging", addMessagingRoutes);

}  // namespace

}  // namespace sandbox
