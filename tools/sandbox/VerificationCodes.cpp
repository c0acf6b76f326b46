/*
 * Issues and checks one-time codes kept in the table "captchas". The primary key of number and
 * purpose leaves room for one code each, so issuing replaces the last code, and a code for
 * registration does not match a password reset. issueVerificationCode returns the code to its
 * caller; consumeVerificationCode runs its check inside limitedTry and deletes a code that
 * matched.
 */
#include "tools/sandbox/VerificationCodes.h"

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/AttemptLimits.h"
#include "tools/sandbox/Credentials.h"
#include "tools/sandbox/SandboxSeeds.h"

#include <openssl/crypto.h>

namespace sandbox {

namespace {

const SeedRegistration seed({"verification-codes",
                             kSandboxTables,
                             {R"(CREATE TABLE captchas (
                                   user_name TEXT NOT NULL,
                                   type INTEGER NOT NULL,
                                   code TEXT NOT NULL,
                                   issued_at INTEGER NOT NULL,
                                   PRIMARY KEY (user_name, type)))"},
                             {}});

}  // namespace

std::string issueVerificationCode(RouteContext& context, const std::string& phone, CodePurpose purpose) {
    SandboxDatabase& db = context.database;
    const std::vector<SqlValue> key{phone, static_cast<std::int64_t>(purpose)};
    std::string code = context.fixedVerificationCode.empty() ? randomDigits(6) : context.fixedVerificationCode;
    db.transaction([&] {
        const std::int64_t now = context.now();
        auto rows = db.query("SELECT issued_at FROM captchas WHERE user_name = ?1 AND type = ?2", key);
        // A code 59 seconds old blocks a new one, a code 60 seconds old does not. The throw comes
        // before the write, so the stored code stays usable.
        if (!rows.empty() && rows[0].integer("issued_at") > now - kCodeIntervalSeconds) {
            throw ReplyError(ErrorCode::tooManyRequests, "a code was sent less than a minute ago");
        }
        db.execute("INSERT OR REPLACE INTO captchas (user_name, type, code, issued_at) VALUES (?1, ?2, ?3, ?4)",
                   {phone, static_cast<std::int64_t>(purpose), code, now});
    });
    return code;
}

bool consumeVerificationCode(RouteContext& context, const std::string& phone, CodePurpose purpose,
                             const std::string& code) {
    SandboxDatabase& db = context.database;
    const std::vector<SqlValue> key{phone, static_cast<std::int64_t>(purpose)};
    return limitedTry(context, phone, TryKind::VerificationCode, [&] {
        auto rows = db.query("SELECT code, issued_at FROM captchas WHERE user_name = ?1 AND type = ?2", key);
        if (rows.empty()) return false;
        const std::string stored = rows[0].text("code");
        // A code issued at 1000 is valid up to 1299 and over at 1300. The lengths must agree first
        // because CRYPTO_memcmp reads stored.size() bytes from both sides; its running time does
        // not depend on where they differ.
        const bool valid = rows[0].integer("issued_at") + kCodeValiditySeconds > context.now() &&
                           code.size() == stored.size() &&
                           CRYPTO_memcmp(code.data(), stored.data(), stored.size()) == 0;
        if (valid) db.execute("DELETE FROM captchas WHERE user_name = ?1 AND type = ?2", key);
        return valid;
    });
}

}  // namespace sandbox
