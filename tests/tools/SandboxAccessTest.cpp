// Who may do what in the sandbox: a request acts for a staff member only
// while that staff member is signed in, within their own records and
// store; passwords and verification codes cannot be found by trying.

#include "tests/tools/SandboxServerFixture.h"
#include "tools/sandbox/AttemptLimits.h"
#include "tools/sandbox/SignedInStaff.h"
#include "tools/sandbox/VerificationCodes.h"

using namespace sandboxtest;
using platform::HTTPMethod;

namespace {

class SandboxAccessTest : public SandboxServerFixture {
protected:
    std::string wrongCode(const std::string& phone) { return sentCode(phone) == "000000" ? "111111" : "000000"; }
};

TEST_F(SandboxAccessTest, NamingAStaffMemberWhoIsNotSignedInReadsNothing) {
    // Another store's staff member, named with their own store, before and after their sign-in.
    const Session other{"10007", "1002"};
    Reply before = auditRecord(other, other.userId);
    EXPECT_EQ(errorOf(before), ErrorCode::unauthorized);
    EXPECT_EQ(before.json["realName"].kind(), JsonValue::Kind::Null);
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, "/users/userInfo/patientInfo?userName=13900000003", {}, other)),
              ErrorCode::unauthorized);

    ASSERT_EQ(signIn("13800000005", kStaffPassword).userId, other.userId);
    EXPECT_TRUE(succeeded(auditRecord(other, other.userId)));
}

TEST_F(SandboxAccessTest, ASignInEndsAfterADayWithoutRequests) {
    const Session session = demo();
    now += sandbox::kSignInIdleSeconds - 1;
    EXPECT_TRUE(succeeded(auditRecord(session, session.userId)));
    // Each request keeps it alive.
    now += sandbox::kSignInIdleSeconds - 1;
    EXPECT_TRUE(succeeded(auditRecord(session, session.userId)));
    now += sandbox::kSignInIdleSeconds;
    EXPECT_EQ(errorOf(auditRecord(session, session.userId)), ErrorCode::unauthorized);
    // Signing in again opens it anew.
    EXPECT_TRUE(succeeded(auditRecord(demo(), session.userId)));
}

TEST_F(SandboxAccessTest, QuickUseIsForTheMemberServices) {
    Reply reply = client->send(HTTPMethod::POST, "/users/loginInfo/quick",
                               {{"userName", "13800000000"}, {"platform", "ios"}, {"versionType", "enterprise"}});
    ASSERT_TRUE(succeeded(reply));
    const Session session{reply.json["userId"].stringValue(), reply.json["branchStoreId"].stringValue()};
    EXPECT_TRUE(
        succeeded(client->send(HTTPMethod::GET, "/users/userInfo/patientInfo?userName=13900000001", {}, session)));
    EXPECT_TRUE(succeeded(auditRecord(session, session.userId)));
    // Changing the account's audit record needs its password.
    EXPECT_EQ(errorOf(submitAudit(session)), ErrorCode::forbidden);
    EXPECT_TRUE(succeeded(submitAudit(signIn("13800000000", kStaffPassword))));
}

TEST_F(SandboxAccessTest, AShortPasswordCannotBeFoundByTrying) {
    // Every three-digit password in turn: the account locks long before "123".
    int tries = 0;
    for (int guess = 0; guess < 200; ++guess) {
        std::string typed = std::to_string(guess);
        typed.insert(0, 3 - typed.size(), '0');
        Reply reply = login("13800000003", typed);
        ++tries;
        ASSERT_FALSE(succeeded(reply)) << "found after " << tries << " tries";
        if (errorOf(reply) == ErrorCode::tooManyRequests) break;
        EXPECT_EQ(errorOf(reply), ErrorCode::wrongPassword);
    }
    EXPECT_EQ(tries, sandbox::kAllowedFailedTries + 1);
}

TEST_F(SandboxAccessTest, WrongPasswordsLockTheAccountsSignInForAWhile) {
    const std::string phone = "13800000003";
    for (int i = 0; i < sandbox::kAllowedFailedTries; ++i)
        EXPECT_EQ(errorOf(login(phone, "999")), ErrorCode::wrongPassword);
    // Locked: the right password too is refused, other accounts are not.
    EXPECT_EQ(errorOf(login(phone, kStaffPassword)), ErrorCode::tooManyRequests);
    EXPECT_TRUE(succeeded(login("13800000004", kStaffPassword)));

    now += sandbox::kTryLockSeconds;
    EXPECT_TRUE(succeeded(login(phone, kStaffPassword)));
    // A success starts the count afresh.
    for (int i = 0; i + 1 < sandbox::kAllowedFailedTries; ++i) login(phone, "999");
    EXPECT_TRUE(succeeded(login(phone, kStaffPassword)));
    for (int i = 0; i + 1 < sandbox::kAllowedFailedTries; ++i) login(phone, "999");
    EXPECT_TRUE(succeeded(login(phone, kStaffPassword)));
}

TEST_F(SandboxAccessTest, WrongCodesCountAcrossNewCodes) {
    const std::string phone = "13800000004";
    ASSERT_TRUE(succeeded(askForCode(phone, 2)));
    for (int i = 0; i + 1 < sandbox::kAllowedFailedTries; ++i) {
        EXPECT_EQ(errorOf(resetPassword(phone, "456", wrongCode(phone))), ErrorCode::wrongCaptcha);
    }
    now += sandbox::kCodeIntervalSeconds;
    ASSERT_TRUE(succeeded(askForCode(phone, 2)));
    // The new code did not start the count afresh: one more wrong try locks the number.
    EXPECT_EQ(errorOf(resetPassword(phone, "456", wrongCode(phone))), ErrorCode::wrongCaptcha);
    EXPECT_EQ(errorOf(resetPassword(phone, "456", sentCode(phone))), ErrorCode::tooManyRequests);
    EXPECT_TRUE(succeeded(login(phone, kStaffPassword)));

    now += sandbox::kTryLockSeconds;
    ASSERT_TRUE(succeeded(askForCode(phone, 2)));
    EXPECT_TRUE(succeeded(resetPassword(phone, "456", sentCode(phone))));
    EXPECT_TRUE(succeeded(login(phone, "456")));
}

TEST_F(SandboxAccessTest, ANumberGetsOneCodeAMinuteAndEachLastsFiveMinutes) {
    const std::string phone = kNewPhone;
    ASSERT_TRUE(succeeded(askForCode(phone, 1)));
    const std::string first = sentCode(phone);
    now += sandbox::kCodeIntervalSeconds - 1;
    EXPECT_EQ(errorOf(askForCode(phone, 1)), ErrorCode::tooManyRequests);
    EXPECT_EQ(sentCode(phone), first);

    now += 1;
    ASSERT_TRUE(succeeded(askForCode(phone, 1)));
    const std::string second = sentCode(phone);
    now += sandbox::kCodeValiditySeconds;
    EXPECT_EQ(errorOf(registerAccount(phone, "secret1", second)), ErrorCode::wrongCaptcha);
}

}  // namespace
