/*
 * Counts failed tries per account and kind in the failed_tries table and refuses more once a run
 * of failures has set a lock. limitedTry() reads the row, runs the caller's check and writes the
 * outcome in one transaction, so the check must do its work inside that call. The table's
 * definition is registered as a seed by a static object.
 */
#include "tools/sandbox/AttemptLimits.h"

#include "restcodes/ErrorCode.h"
#include "tools/sandbox/SandboxSeeds.h"

namespace sandbox {

namespace {

const SeedRegistration seed({"failed-tries",
                             kSandboxTables,
                             {R"(CREATE TABLE failed_tries (
                                   account TEXT NOT NULL,
                                   kind TEXT NOT NULL,
                                   failures INTEGER NOT NULL DEFAULT 0,
                                   locked_until INTEGER NOT NULL DEFAULT 0,
                                   PRIMARY KEY (account, kind)))"},
                             {}});

std::string nameOf(TryKind kind) { return kind == TryKind::SignIn ? "sign-in" : "verification-code"; }

}  // namespace

bool limitedTry(RouteContext& context, const std::string& account, TryKind kind, const std::function<bool()>& tryIt) {
    SandboxDatabase& db = context.database;
    const std::vector<SqlValue> key{account, nameOf(kind)};
    bool succeeded = false;
    db.transaction([&] {
        auto rows = db.query("SELECT failures, locked_until FROM failed_tries WHERE account = ?1 AND kind = ?2", key);
        const std::int64_t now = context.now();
        // A lock that has run out no longer refuses. Its row holds 0 failures, so the account
        // starts again with a full set of tries.
        if (!rows.empty() && rows[0].integer("locked_until") > now) {
            throw ReplyError(ErrorCode::tooManyRequests, "too many failed tries; try again later");
        }
        succeeded = tryIt();
        if (succeeded) {
            db.execute("DELETE FROM failed_tries WHERE account = ?1 AND kind = ?2", key);
            return;
        }
        // The fifth failure finds 4 stored and makes 5, which locks: the count goes back to 0 and
        // locked_until becomes now + 900.
        const std::int64_t failures = (rows.empty() ? 0 : rows[0].integer("failures")) + 1;
        const bool locks = failures >= kAllowedFailedTries;
        db.execute(
            "INSERT OR REPLACE INTO failed_tries (account, kind, failures, locked_until) VALUES (?1, ?2, ?3, ?4)",
            {account, nameOf(kind), locks ? 0 : failures, locks ? now + kTryLockSeconds : 0});
    });
    return succeeded;
}

}  // namespace sandbox
