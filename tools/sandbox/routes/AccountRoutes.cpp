// Sign-in, quick use, verification codes, registration and password reset.

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/AttemptLimits.h"
#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/ImageStorage.h"
#include "tools/sandbox/SandboxRoutes.h"
#include "tools/sandbox/SignedInStaff.h"
#include "tools/sandbox/VerificationCodes.h"

namespace sandbox {

namespace {

// Serves the account side of the employees table: password and quick sign-in, verification codes,
// registration and password reset. Handlers find the phone through staffByPhone and refuse a
// request by throwing. A code issued for one purpose is later checked by requireCode in the
// registration or reset route for that same purpose. Those two routes turn the client's digest
// into a salt and hash, which the password sign-in then compares against. Only the two sign-in
// routes answer with sessionReply.
std::optional<SqlRow> staffByPhone(SandboxDatabase& db, const std::string& phone) {
    // The LEFT JOIN keeps an employee whose branch store is not set or not found, and registration
    // below sets none. COALESCE turns the missing store names into empty text. An unknown phone
    // gives nullopt, so callers test the result before reading it.
    auto rows = db.query(
        "SELECT e.*, COALESCE(b.name, '') AS branch_store_name, COALESCE(b.main_store_name, '') AS main_store_name"
        " FROM employees e LEFT JOIN branch_stores b ON b.id = e.branch_store_id WHERE e.user_name = ?1",
        {phone});
    if (rows.empty()) return std::nullopt;
    return rows[0];
}

// The session fields of a sign-in. "password" is what the client keeps to
// sign in again: the digest it proved, never anything stored here.
nlohmann::json sessionReply(const SqlRow& staff, const std::string& password, const RouteContext& context) {
    return successReply({
        {"password", password},
        {"auditStatus", staff.integer("audit_status")},
        {"patientName", staff.text("patient_name")},
        {"realName", staff.text("real_name")},
        {"patientId1", staff.text("patient_id")},
        {"userId", staff.text("user_id")},
        {"headImgUrl", imageAddress(staff.text("head_img_url"), context.imageBaseURL)},
        {"branchStoreId", staff.text("branch_store_id")},
        {"branchStoreName", staff.text("branch_store_name")},
        {"mainStoreName", staff.text("main_store_name")},
        {"roleId", staff.integer("role_id")},
        {"points", staff.integer("points")},
        {"measureTimes", staff.integer("measure_times")},
        {"voipAccount", staff.text("voip_account")},
        {"voipPwd", staff.text("voip_pwd")},
    });
}

// The body keys every sign-in carries besides the user name.
void requireClientDescription(const SandboxRequest& request) {
    request.requiredForm("platform");
    request.requiredForm("versionType");
}

std::string requirePhone(const SandboxRequest& request) {
    const std::string phone = request.requiredForm("userName");
    if (!isPhoneNumber(phone)) throw ReplyError(ErrorCode::phoneRequired, "no usable phone number");
    return phone;
}

std::string requirePasswordDigest(const SandboxRequest& request) {
    const std::string digest = request.requiredForm("password");
    if (!isPasswordDigest(digest)) throw badRequest("password is not a digest");
    return digest;
}

// Callers run this after their other checks, so a malformed body or a phone in the wrong state is
// refused before the code is tried. The purpose is passed along so that a code is checked for the
// action it was issued for.
void requireCode(RouteContext& context, const std::string& phone, CodePurpose purpose, const std::string& code) {
    if (!consumeVerificationCode(context, phone, purpose, code)) {
        throw ReplyError(ErrorCode::wrongCaptcha, "wrong verification code");
    }
}

void signIn(SandboxRoutes& routes) {
    routes.add("POST", "/users/loginInfo", [](const SandboxRequest& request, RouteContext& context) {
        const std::string phone = request.requiredForm("userName");
        const std::string digest = request.requiredForm("password");
        requireClientDescription(request);
        auto staff = staffByPhone(context.database, phone);
        if (!staff) throw ReplyError(ErrorCode::accountNotRegistered, "account not registered");
        // The comparison runs as a callback of limitedTry, keyed by phone and TryKind::SignIn, and
        // has to stay inside it. staff holds a row here, since an unknown phone has already
        // thrown.
        const bool right = limitedTry(context, phone, TryKind::SignIn, [&] {
            return passwordDigestMatches(digest, {staff->text("password_salt"), staff->text("password_hash")});
        });
        if (!right) throw ReplyError(ErrorCode::wrongPassword, "wrong password");
        recordSignIn(context, staff->integer("user_id"), SignInKind::Password);
        return sessionReply(*staff, digest, context);
    });

    routes.add("POST", "/users/loginInfo/quick", [](const SandboxRequest& request, RouteContext& context) {
        const std::string phone = request.requiredForm("userName");
        requireClientDescription(request);
        auto staff = staffByPhone(context.database, phone);
        if (!staff) throw ReplyError(ErrorCode::accountNotRegistered, "account not registered");
        // staff was read before this update, so its use_count is one behind; sessionReply does not
        // send that field.
        context.database.execute("UPDATE employees SET use_count = use_count + 1 WHERE user_name = ?1", {phone});
        recordSignIn(context, staff->integer("user_id"), SignInKind::QuickUse);
        return sessionReply(*staff, "", context);
    });
}

void verificationCodes(SandboxRoutes& routes) {
    routes.add("GET", "/system/captchas", [](const SandboxRequest& request, RouteContext& context) {
        const std::string phone = request.optionalQuery("userName").value_or("");
        // The cast checks nothing itself, so the limits 1 and 2 passed here are what keeps other
        // numbers from becoming a CodePurpose.
        const auto purpose = static_cast<CodePurpose>(request.requiredQueryInteger("type", 1, 2));
        if (!isPhoneNumber(phone)) throw ReplyError(ErrorCode::phoneRequired, "no usable phone number");
        const bool registered = staffByPhone(context.database, phone).has_value();
        // The two purposes need opposite states: registration a free phone, reset a registered
        // one. Both are tested before a code is issued, so a refused request leaves no new code
        // behind.
        if (purpose == CodePurpose::Registration && registered) {
            throw ReplyError(ErrorCode::alreadyRegistered, "already registered");
        }
        if (purpose == CodePurpose::PasswordReset && !registered) {
            throw ReplyError(ErrorCode::accountNotRegistered, "account not registered");
        }
        const std::string code = issueVerificationCode(context, phone, purpose);
        // The sender is optional: without one the code is still issued and the reply is still a
        // success.
        if (context.sendVerificationCode) context.sendVerificationCode(phone, code);
        // The code goes to the phone only; the reply does not carry it.
        return successReply();
    });
}

void registration(SandboxRoutes& routes) {
    routes.add("POST", "/users/user", [](const SandboxRequest& request, RouteContext& context) {
        SandboxDatabase& db = context.database;
        const std::string phone = requirePhone(request);
        const std::string digest = requirePasswordDigest(request);
        const std::string code = request.requiredForm("captcha");
        if (staffByPhone(db, phone)) throw ReplyError(ErrorCode::alreadyRegistered, "already registered");
        requireCode(context, phone, CodePurpose::Registration, code);
        const StoredPassword stored = storePasswordDigest(digest);
        std::string userId;
        // patient_id and voip_account are built from the user_id that the INSERT assigns, so the
        // row is complete only after the second statement. The transaction keeps a failure between
        // the two from leaving an employee without them.
        db.transaction([&] {
            // The next id is one above the highest, or 10001 in an empty table, where MAX gives
            // NULL and COALESCE falls back to 10000. With id 10001 the UPDATE below sets
            // patient_id to P10001 and voip_account to 810001.
            db.execute(
                "INSERT INTO employees (user_id, user_name, password_salt, password_hash, telephone, voip_pwd)"
                " SELECT COALESCE(MAX(user_id), 10000) + 1, ?1, ?2, ?3, ?1, ?4 FROM employees",
                {phone, stored.salt, stored.hash, randomHex(8)});
            // SQLite reports the rowid here, which is the user id only as long as user_id is the
            // table's INTEGER PRIMARY KEY.
            userId = std::to_string(db.lastInsertRowId());
            db.execute(
                "UPDATE employees SET patient_id = 'P' || user_id, voip_account = '8' || user_id"
                " WHERE user_name = ?1",
                {phone});
        });
        return successReply({{"id", userId}});
    });
}

void passwordReset(SandboxRoutes& routes) {
    routes.add("PUT", "/users/userInfo/password", [](const SandboxRequest& request, RouteContext& context) {
        const std::string phone = requirePhone(request);
        const std::string digest = requirePasswordDigest(request);
        const std::string code = request.requiredForm("captcha");
        auto staff = staffByPhone(context.database, phone);
        if (!staff) throw ReplyError(ErrorCode::accountNotRegistered, "account not registered");
        requireCode(context, phone, CodePurpose::PasswordReset, code);
        const StoredPassword stored = storePasswordDigest(digest);
        context.database.execute("UPDATE employees SET password_salt = ?2, password_hash = ?3 WHERE user_name = ?1",
                                 {phone, stored.salt, stored.hash});
        // Whoever is signed in with the old password is signed in no more.
        endSignIn(context, staff->integer("user_id"));
        return successReply();
    });
}

void addAccountRoutes(SandboxRoutes& routes) {
    signIn(routes);
    verificationCodes(routes);
    registration(routes);
    passwordReset(routes);
}

// Constructing this object during static initialisation hands over addAccountRoutes; nothing else
// in the file calls it.
const RouteRegistration registered("account", addAccountRoutes);

}  // namespace

}  // namespace sandbox
