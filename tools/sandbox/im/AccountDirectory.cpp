/*
 * Resolves IM account names and decides whether a login proves one. checkLogin() either looks a
 * token's digest up among those issueToken() stored, or finds the named account and runs
 * credentialsMatch() under the limit on tries. Accounts come through find(), which keeps
 * lookUp()'s hits in known_. Profiles are one row per account, which updateProfile() reads, merges
 * and rewrites. Neither known_ nor that read and rewrite has a lock here, so calls must not
 * overlap.
 */
#include "tools/sandbox/im/AccountDirectory.h"

#include <ctime>

#include "UserAuth.pb.h"
#include "platform/foundation/Digest.h"
#include "tools/sandbox/AttemptLimits.h"
#include "tools/sandbox/Credentials.h"

namespace sandbox::im {

namespace {

// The values of authtype() that checkLogin() accepts; another value is refused with
// kSignInRefused.
constexpr int kSignatureLogin = 1;
constexpr int kTokenLogin = 2;
constexpr int kPasswordLogin = 3;

// Equal texts, compared without telling by the time taken where they differ.
bool sameSecret(const std::string& given, const std::string& expected) {
    // Presents the expected text as a stored password, so that the comparison made for stored
    // passwords serves here too.
    return passwordDigestMatches(given, StoredPassword{"", platform::sha256Hex(expected)});
}

// A login timestamp, yyyyMMddHHmmss in local time, as seconds since 1970.
std::optional<std::int64_t> timestampSeconds(const std::string& text) {
    // Exactly 14 digits, which also means that std::stoi below cannot throw.
    if (text.size() != 14 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    std::tm parts{};
    // tm counts years from 1900 and months from 0: 20240315093000 gives year 124, month 2, day 15,
    // 09:30:00.
    parts.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    parts.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    parts.tm_mday = std::stoi(text.substr(6, 2));
    parts.tm_hour = std::stoi(text.substr(8, 2));
    parts.tm_min = std::stoi(text.substr(10, 2));
    parts.tm_sec = std::stoi(text.substr(12, 2));
    // Has mktime work out whether daylight saving time applies on that date.
    parts.tm_isdst = -1;
    std::time_t seconds = std::mktime(&parts);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

}  // namespace

AccountDirectory::AccountDirectory(SandboxDatabase& database, const ImOptions& options)
    : database_(database), options_(options) {}

std::int64_t AccountDirectory::nowSeconds() const { return options_.nowMs() / 1000; }

std::optional<Account> AccountDirectory::find(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (auto it = known_.find(name); it != known_.end()) return it->second;
    std::optional<Account> account = lookUp(name);
    // Only hits are kept: an unknown name is looked up again each time, so an account added later
    // is found, while a known one stays as first read for the life of this object.
    if (account) known_.emplace(name, *account);
    return account;
}

// The first match wins: the desk, then staff, then members. The desk needs no table row and has
// user id 0 and no telephone.
std::optional<Account> AccountDirectory::lookUp(const std::string& name) {
    if (name == options_.deskAccount) return Account{name, Account::Kind::Desk, "在线客服", 0, ""};
    auto staff = database_.query(
        "SELECT user_id, real_name, telephone FROM employees WHERE voip_account = ?1 AND voip_account <> ''", {name});
    if (!staff.empty()) {
        return Account{name, Account::Kind::Staff, staff[0].text("real_name"), staff[0].integer("user_id"),
                       staff[0].text("telephone")};
    }
    auto member = database_.query(
        "SELECT m.user_id, m.patient_name, m.telephone FROM im_member_accounts a"
        " JOIN members m ON m.user_id = a.member_user_id WHERE a.account = ?1",
        {name});
    if (!member.empty()) {
        return Account{name, Account::Kind::Member, member[0].text("patient_name"), member[0].integer("user_id"),
                       member[0].text("telephone")};
    }
    return std::nullopt;
}

AccountDirectory::LoginCheck AccountDirectory::checkLogin(const UserAuthInner& login, const std::string& prototoken) {
    if (login.authtype() == kTokenLogin) {
        // The account comes from the token's row; the login's username is not consulted. With a
        // lifetime of 600 seconds and the clock at 10000, tokens issued at 9400 or later count. An
        // empty token skips the query and ends like an unknown one.
        auto rows = prototoken.empty()
                        ? std::vector<SqlRow>{}
                        : database_.query(
                              "SELECT account FROM im_tokens WHERE token_hash = ?1 AND issued_at >= ?2",
                              {platform::sha256Hex(prototoken), nowSeconds() - options_.limits.tokenLifetimeSeconds});
        // The token's row may name an account that find() does not know; that is refused as an
        // unknown token too.
        std::optional<Account> account = rows.empty() ? std::nullopt : find(rows[0].text("account"));
        if (!account) return {std::nullopt, code::kTokenUnknown};
        return {account, 0};
    }
    if (login.authtype() != kSignatureLogin && login.authtype() != kPasswordLogin) {
        return {std::nullopt, code::kSignInRefused};
    }
    std::optional<Account> account = find(login.username());
    // The desk cannot sign in this way. It and unknown names get the same code as a wrong
    // password, and return before a try is made under the limit.
    if (!account || account->kind == Account::Kind::Desk) return {std::nullopt, code::kSignInRefused};
    RouteContext context{database_, {}, {}, [this] { return nowSeconds(); }};
    try {
        // Password and signature logins use the same key, so they draw on the same allowance of
        // tries for the account. A ReplyError from here is reported as the account being locked.
        bool matches = limitedTry(context, "im:" + account->name, TryKind::SignIn,
                                  [&] { return credentialsMatch(*account, login); });
        if (!matches) return {std::nullopt, code::kSignInRefused};
    } catch (const ReplyError&) {
        return {std::nullopt, code::kSignInLocked};
    }
    return {account, 0};
}

bool AccountDirectory::credentialsMatch(const Account& account, const UserAuthInner& login) {
    if (login.authtype() == kPasswordLogin) {
        if (account.kind == Account::Kind::Staff) {
            auto rows = database_.query("SELECT voip_pwd FROM employees WHERE voip_account = ?1", {account.name});
            // An empty stored password matches nothing; without this test an empty given password
            // could sign in to an account that has none set.
            return !rows.empty() && !rows[0].text("voip_pwd").empty() &&
                   sameSecret(login.pwd(), rows[0].text("voip_pwd"));
        }
        auto rows = database_.query("SELECT password_salt, password_hash FROM im_member_accounts WHERE account = ?1",
                                    {account.name});
        return !rows.empty() &&
               passwordDigestMatches(login.pwd(), {rows[0].text("password_salt"), rows[0].text("password_hash")});
    }
    // A signature over the application key, the account, the timestamp and
    // the application's token; a caller-made one arrives the same way.
    if (login.appid() != options_.appKey) return false;
    // The timestamp is read in this process's time zone, so the signer must use the same one. The
    // window is open both ways and includes its ends: with 300 seconds and the clock at 10000,
    // 9700 to 10300 pass.
    std::optional<std::int64_t> signedAt = timestampSeconds(login.timestamp());
    if (!signedAt || std::llabs(*signedAt - nowSeconds()) > options_.limits.signatureWindowSeconds) return false;
    // The four parts are joined without separators and in this order; the signer must do exactly
    // the same to get this digest.
    const std::string expected =
        platform::md5HexUppercase(login.appid() + login.username() + login.timestamp() + options_.appToken);
    return sameSecret(login.sig(), expected);
}

std::string AccountDirectory::issueToken(const std::string& account) {
    const std::string token = randomHex(16);
    // Revoking comes before the insert; the other way round it would delete the new token as well.
    revokeTokens(account);
    database_.execute("INSERT INTO im_tokens (token_hash, account, issued_at) VALUES (?1, ?2, ?3)",
                      {platform::sha256Hex(token), account, nowSeconds()});
    return token;
}

void AccountDirectory::revokeTokens(const std::string& account) {
    database_.execute("DELETE FROM im_tokens WHERE account = ?1", {account});
}

Profile AccountDirectory::profile(const std::string& account) {
    Profile profile;
    auto rows =
        database_.query("SELECT nickname, sex, birth, sign, version FROM im_profiles WHERE account = ?1", {account});
    // Without a stored row the profile has version 0 and, for a known account, its display name as
    // nickname.
    if (rows.empty()) {
        if (std::optional<Account> known = find(account)) profile.nickname = known->displayName;
        return profile;
    }
    const SqlRow& row = rows[0];
    // Tells a null column from an empty text: null leaves the field unset, while an empty text
    // counts as a value.
    auto present = [&](const char* column) {
        auto it = row.values.find(column);
        return it != row.values.end() && !std::holds_alternative<std::nullptr_t>(it->second);
    };
    if (present("nickname")) profile.nickname = row.text("nickname");
    if (present("sex")) profile.sex = static_cast<std::uint32_t>(row.integer("sex"));
    if (present("birth")) profile.birth = row.text("birth");
    if (present("sign")) profile.sign = row.text("sign");
    profile.version = static_cast<std::uint64_t>(row.integer("version"));
    return profile;
}

// Merges the given fields over the current profile and replaces the whole row, so each field not
// given must be written back or it would be lost. The version in changes is ignored: an account
// without a row goes from 0 to 1, and its display name is stored as the nickname unless one is
// given.
std::uint64_t AccountDirectory::updateProfile(const std::string& account, const Profile& changes) {
    Profile current = profile(account);
    auto text = [](const std::optional<std::string>& given, const std::optional<std::string>& kept) -> SqlValue {
        const auto& value = given ? given : kept;
        // A field neither given nor kept is stored as null, which profile() reads back as unset.
        return value ? SqlValue(*value) : SqlValue(nullptr);
    };
    const auto& sex = changes.sex ? changes.sex : current.sex;
    database_.execute(
        "INSERT OR REPLACE INTO im_profiles (account, nickname, sex, birth, sign, version)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        {account, text(changes.nickname, current.nickname),
         sex ? SqlValue(static_cast<std::int64_t>(*sex)) : SqlValue(nullptr), text(changes.birth, current.birth),
         text(changes.sign, current.sign), static_cast<std::int64_t>(current.version + 1)});
    return current.version + 1;
}

}  // namespace sandbox::im
