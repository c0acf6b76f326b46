#include "tools/sandbox/VerificationCodes.h"

#include "tools/sandbox/Credentials.h"

#include <openssl/crypto.h>

#include <chrono>

namespace sandbox {

namespace {

constexpr std::int64_t kValiditySeconds = 300;
constexpr std::int64_t kAllowedFailures = 5;

std::int64_t now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string issueVerificationCode(SandboxDatabase& database, const std::string& phone, CodePurpose purpose) {
    std::string code = randomDigits(6);
    database.execute(
        "INSERT OR REPLACE INTO captchas (user_name, type, code, expires_at, failed_attempts)"
        " VALUES (?1, ?2, ?3, ?4, 0)",
        {phone, static_cast<std::int64_t>(purpose), code, now() + kValiditySeconds});
    return code;
}

bool consumeVerificationCode(SandboxDatabase& database, const std::string& phone, CodePurpose purpose,
                             const std::string& code) {
    bool valid = false;
    database.transaction([&] {
        const std::vector<SqlValue> key{phone, static_cast<std::int64_t>(purpose)};
        auto rows = database.query(
            "SELECT code, expires_at, failed_attempts FROM captchas WHERE user_name = ?1 AND type = ?2", key);
        if (rows.empty()) return;
        const std::string stored = rows[0].text("code");
        valid = rows[0].integer("expires_at") > now() && code.size() == stored.size() &&
                CRYPTO_memcmp(code.data(), stored.data(), stored.size()) == 0;
        if (valid || rows[0].integer("failed_attempts") + 1 >= kAllowedFailures) {
            database.execute("DELETE FROM captchas WHERE user_name = ?1 AND type = ?2", key);
        } else {
            database.execute(
                "UPDATE captchas SET failed_attempts = failed_attempts + 1 WHERE user_name = ?1 AND type = ?2", key);
        }
    });
    return valid;
}

}  // namespace sandbox
