// The sandbox server in this process, driven over real HTTPS with the
// client certificate: each path's success reply read by the application's
// parsers, and its error replies.

#include "tests/tools/SandboxServerFixture.h"

using namespace sandboxtest;
using platform::HTTPMethod;

namespace {

using SandboxServerTest = SandboxServerFixture;

// The seven seeded accounts cover the audit statuses 0 to 4 and two branch stores. Other tests
// rely on these ids, statuses and stores, so a change to the seed data shows here first.
TEST_F(SandboxServerTest, LoginAnswersTheSessionOfEachSeededStaffMember) {
    struct Case {
        const char* phone;
        const char* password;
        const char* userId;
        std::int64_t auditStatus;
        const char* branchStoreName;
    };
    const Case cases[] = {
        {kDemoPhone, kDemoPassword, "10001", 3, "滨江店"},     {"13800000000", kStaffPassword, "10002", 0, "滨江店"},
        {"13800000001", kStaffPassword, "10003", 1, "滨江店"}, {"13800000002", kStaffPassword, "10004", 2, "滨江店"},
        {"13800000003", kStaffPassword, "10005", 3, "滨江店"}, {"13800000004", kStaffPassword, "10006", 4, "滨江店"},
        {"13800000005", kStaffPassword, "10007", 3, "城西店"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        Reply reply = login(c.phone, c.password);
        ASSERT_EQ(reply.status, 200);
        // Status 200 says only that the request was answered; whether the login worked is in the
        // envelope.
        auto envelope = ResponseParser::parsePublicResponseParams(reply.json);
        EXPECT_TRUE(*envelope->success);
        EXPECT_EQ(*envelope->error, 0);
        // The password the session keeps is the digest that signs in again.
        EXPECT_EQ(reply.json["password"].stringValue(), passwordDigest(c.password));
        EXPECT_EQ(reply.json["userId"].stringValue(), c.userId);
        EXPECT_EQ(reply.json["auditStatus"].integerValue(), c.auditStatus);
        EXPECT_EQ(reply.json["branchStoreName"].stringValue(), c.branchStoreName);
        EXPECT_EQ(reply.json["mainStoreName"].stringValue(), "康宁大药房");
        // The staff member's own patient id is derived from the user id: 10001 gives P10001, the
        // id the upload token test sends.
        EXPECT_EQ(reply.json["patientId1"].stringValue(), std::string("P") + c.userId);
        EXPECT_FALSE(reply.json["voipAccount"].stringValue().empty());
        EXPECT_EQ(reply.json["voipPwd"].stringValue().size(), 16u);
        // Checks the kind and not the value, since a member left out of the reply reads as Null.
        EXPECT_EQ(reply.json["realName"].kind(), JsonValue::Kind::String);
        EXPECT_EQ(reply.json["roleId"].kind(), JsonValue::Kind::Number);
    }
}

// Each form departs from a good login in one point. "27935185" differs from the demo password in
// its last digit alone, and the typed password is refused as wrong because it isn't the digest. A
// missing field is a bad request, not a wrong password.
TEST_F(SandboxServerTest, LoginRefusals) {
    const std::string digest = passwordDigest(kDemoPassword);
    struct Case {
        const char* name;
        platform::QueryItems form;
        std::int64_t error;
    };
    const Case cases[] = {
        {"unknown phone",
         {{"userName", kNewPhone}, {"password", digest}, {"platform", "ios"}, {"versionType", "enterprise"}},
         ErrorCode::accountNotRegistered},
        {"wrong password",
         {{"userName", kDemoPhone},
          {"password", passwordDigest("27935185")},
          {"platform", "ios"},
          {"versionType", "enterprise"}},
         ErrorCode::wrongPassword},
        {"the typed password instead of its digest",
         {{"userName", kDemoPhone}, {"password", kDemoPassword}, {"platform", "ios"}, {"versionType", "enterprise"}},
         ErrorCode::wrongPassword},
        {"no password",
         {{"userName", kDemoPhone}, {"platform", "ios"}, {"versionType", "enterprise"}},
         ErrorCode::badRequest},
        {"no platform in the body",
         {{"userName", kDemoPhone}, {"password", digest}, {"versionType", "enterprise"}},
         ErrorCode::badRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = client->send(HTTPMethod::POST, "/users/loginInfo", c.form);
        // These refusals come with HTTP status 200, so the status can't tell them from a success.
        EXPECT_EQ(reply.status, 200);
        EXPECT_FALSE(succeeded(reply));
        EXPECT_EQ(errorOf(reply), c.error);
        // The account's fields must be absent from a refusal, not merely empty.
        EXPECT_EQ(reply.json["userId"].kind(), JsonValue::Kind::Null);
    }
}

TEST_F(SandboxServerTest, EveryRequestNeedsTheCommonParameters) {
    // Apart from the parameter taken out below, this request is a good one: with all of them it
    // would send a code to the new phone. That makes the empty codes at the end proof that the
    // check comes before the code is issued.
    const std::string path = "/system/captchas?userName=" + std::string(kNewPhone) + "&type=1";
    for (std::size_t left = 0; left < SandboxClient::commonParameters().size(); ++left) {
        // A fresh copy for each pass, so exactly one parameter is missing at a time and the trace
        // names it.
        platform::QueryItems items = SandboxClient::commonParameters();
        SCOPED_TRACE(items[left].first);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(left));
        Reply reply = client->sendWithQuery(HTTPMethod::GET, platform::URLQuery::appendToURL(path, items));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(errorOf(reply), ErrorCode::badRequest);
    }
    EXPECT_TRUE(codes.empty());
}

// Three refusals at different depths: an unknown path and a known path with the wrong method both
// give a real HTTP 404, while a client without the certificate gets no HTTP reply at all.
TEST_F(SandboxServerTest, UnknownPathsAndClientsWithoutCertificateAreRefused) {
    Reply unknown = client->send(HTTPMethod::GET, "/users/nothing");
    EXPECT_TRUE(unknown.failed);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(errorOf(unknown), ErrorCode::notFound);

    Reply wrongMethod = client->send(HTTPMethod::DELETE, "/users/loginInfo");
    EXPECT_EQ(wrongMethod.status, 404);

    // The last argument leaves the client certificate out; the request itself would otherwise be
    // answered with a code.
    Reply withoutCertificate =
        client->send(HTTPMethod::GET, "/system/captchas?userName=13712345678&type=1", {}, std::nullopt, false);
    EXPECT_TRUE(withoutCertificate.failed);
    // Status 0 means that no HTTP status came back, so there is no envelope to read and errorOf is
    // not called here.
    EXPECT_EQ(withoutCertificate.status, 0);
    EXPECT_TRUE(codes.empty());
}

TEST_F(SandboxServerTest, QuickUseSignsInWithoutPasswordAndCountsTheUse) {
    Reply reply = client->send(HTTPMethod::POST, "/users/loginInfo/quick",
                               {{"userName", "13800000000"}, {"platform", "ios"}, {"versionType", "enterprise"}});
    ASSERT_TRUE(succeeded(reply));
    EXPECT_EQ(reply.json["userId"].stringValue(), "10002");
    EXPECT_EQ(reply.json["auditStatus"].integerValue(), 0);
    // A password-less sign-in hands out no credential.
    EXPECT_EQ(reply.json["password"].stringValue(), "");

    // Asks for 50 so that the check doesn't depend on rank. Staff member 10002 is missing from the
    // five most used in the staff list test, and one quick sign-in must be enough to bring the
    // account into this longer list.
    auto [staff, mostUsed] = ResponseParser::parseEmployeeBaseInfoList(employees(demo(), "1001", "50").json);
    bool counted = false;
    for (const auto& e : mostUsed) counted |= *e->userId == "10002";
    EXPECT_TRUE(counted);

    // A phone without an account is refused; quick use doesn't register it on the way.
    Reply unknown = client->send(HTTPMethod::POST, "/users/loginInfo/quick",
                                 {{"userName", kNewPhone}, {"platform", "ios"}, {"versionType", "enterprise"}});
    EXPECT_EQ(errorOf(unknown), ErrorCode::accountNotRegistered);
}

// Whether a number may ask depends on the type: registration wants a number without an account,
// reset wants one with an account. The seeded 13800000003 therefore fails with type 1 and the
// unused 13712345678 with type 2. A missing number and an empty one give the same error.
TEST_F(SandboxServerTest, VerificationCodeRequestsAreChecked) {
    struct Case {
        const char* name;
        std::string pathAndQuery;
        std::int64_t error;
    };
    // "1380013800a" is eleven characters long like a real number, so the length alone doesn't let
    // it through.
    const Case cases[] = {
        {"registration for a registered number", "/system/captchas?userName=13800000003&type=1",
         ErrorCode::alreadyRegistered},
        {"reset for an unknown number", "/system/captchas?userName=13712345678&type=2",
         ErrorCode::accountNotRegistered},
        {"no number", "/system/captchas?userName=&type=1", ErrorCode::phoneRequired},
        {"no user name at all", "/system/captchas?type=2", ErrorCode::phoneRequired},
        {"not a phone number", "/system/captchas?userName=1380013800a&type=1", ErrorCode::phoneRequired},
        {"unknown type", "/system/captchas?userName=13712345678&type=3", ErrorCode::badRequest},
        {"no type", "/system/captchas?userName=13712345678", ErrorCode::badRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, c.pathAndQuery)), c.error);
    }
    // None of the refused requests may have sent a code, whatever its error.
    EXPECT_TRUE(codes.empty());
}

// The order matters: the wrong code, the malformed password and the short phone are all tried
// before the good request, which then succeeds with the same code. Refused attempts must therefore
// leave the code usable.
TEST_F(SandboxServerTest, RegistrationNeedsTheCodeSentToThePhone) {
    Reply codeReply = askForCode(kNewPhone, 1);
    ASSERT_TRUE(succeeded(codeReply));
    const std::string code = sentCode(kNewPhone);
    ASSERT_EQ(code.size(), 6u);
    // The code reaches the phone, not the requester.
    EXPECT_EQ(codeReply.json["captcha"].stringValue(), "");

    // Picks a code that is sure to differ from the one sent: normally "000000", and "111111" when
    // that happens to be the real one.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(errorOf(registerAccount(kNewPhone, "secret1", wrong)), ErrorCode::wrongCaptcha);
    // The typed password is sent here without its digest. Registration calls that a bad request,
    // while login calls it a wrong password.
    EXPECT_EQ(errorOf(client->send(HTTPMethod::POST, "/users/user",
                                   {{"userName", kNewPhone}, {"password", "secret1"}, {"captcha", code}})),
              ErrorCode::badRequest);
    // Ten digits, one short of a full number.
    EXPECT_EQ(errorOf(registerAccount("1371234567", "secret1", code)), ErrorCode::phoneRequired);

    Reply registered = registerAccount(kNewPhone, "secret1", code);
    ASSERT_TRUE(succeeded(registered));
    // The next id after the seeded staff, whose last is 10007. Adding a seeded account would move
    // it.
    EXPECT_EQ(*ResponseParser::parsePublicResponseParams(registered.json)->id, "10008");
    EXPECT_EQ(errorOf(registerAccount(kNewPhone, "secret1", code)), ErrorCode::alreadyRegistered);

    Reply signedIn = login(kNewPhone, "secret1");
    ASSERT_TRUE(succeeded(signedIn));
    EXPECT_EQ(signedIn.json["userId"].stringValue(), "10008");
    EXPECT_EQ(signedIn.json["auditStatus"].integerValue(), 0);
    // A new account belongs to no branch store yet, so a session made from this login would carry
    // an empty store id.
    EXPECT_EQ(signedIn.json["branchStoreId"].stringValue(), "");
}

TEST_F(SandboxServerTest, PasswordResetReplacesThePasswordOnce) {
    const std::string phone = "13800000003";
    // No code was ever sent to this phone, yet the error is about the account: the account is
    // looked up before the code is judged.
    EXPECT_EQ(errorOf(resetPassword(kNewPhone, "456", "123456")), ErrorCode::accountNotRegistered);
    ASSERT_TRUE(succeeded(askForCode(phone, 2)));
    const std::string code = sentCode(phone);
    // A registration code does not reset a password.
    EXPECT_EQ(errorOf(registerAccount(phone, "456", code)), ErrorCode::alreadyRegistered);

    // Taken before the reset and kept, so that the old session can be tried afterwards.
    const Session before = signIn(phone, kStaffPassword);
    ASSERT_TRUE(succeeded(resetPassword(phone, "456", code)));
    // The sign-in with the old password has ended.
    EXPECT_EQ(errorOf(auditRecord(before, before.userId)), ErrorCode::unauthorized);
    EXPECT_EQ(errorOf(login(phone, kStaffPassword)), ErrorCode::wrongPassword);
    EXPECT_TRUE(succeeded(login(phone, "456")));
    // The code was used up by the reset above, so the same code now counts as wrong.
    EXPECT_EQ(errorOf(resetPassword(phone, "789", code)), ErrorCode::wrongCaptcha);
}

// One account for each audit status. The expected fields follow from the status: 0 has no
// submission and so an empty store name and certificate, while the others have both.
TEST_F(SandboxServerTest, AuditRecordOfEachStatus) {
    struct Case {
        const char* phone;
        std::int64_t auditStatus;
        bool submitted;
    };
    const Case cases[] = {{"13800000000", 0, false},
                          {"13800000001", 1, true},
                          {"13800000002", 2, true},
                          {"13800000003", 3, true},
                          {"13800000004", 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        const Session session = signIn(c.phone, kStaffPassword);
        Reply reply = auditRecord(session, session.userId);
        ASSERT_TRUE(succeeded(reply));
        auto record = ResponseParser::parseAuditInfo(reply.json);
        EXPECT_EQ(*record->userId, session.userId);
        EXPECT_EQ(*record->auditStatus, c.auditStatus);
        EXPECT_EQ(*record->branchStoreId, "1001");
        // Compares two truth values, so it fails both when a submitted record lacks the store name
        // and when an unsubmitted one has it.
        EXPECT_EQ(record->storeName->empty(), !c.submitted);
        EXPECT_EQ(record->certificateImgUrl->empty(), !c.submitted);
        EXPECT_EQ(*record->certificateImgType, c.submitted ? 4 : 0);
        // The audit date is present from status 3 on, the licensed date at 4 alone. Status 3 thus
        // has the first and not the second, and status 2 has neither.
        EXPECT_EQ(record->auditDate->empty(), c.auditStatus < 3);
        EXPECT_EQ(record->licensedAuditDate->empty(), c.auditStatus != 4);
    }
}

// The checks run from the session inwards: no session is a bad request, a staff member without a
// sign-in is unauthorized, and a signed-in one who names another store or another person's record
// is forbidden.
TEST_F(SandboxServerTest, SignedInPathsCheckTheSession) {
    // This sign-in also serves the "another branch store" row: 10001 is signed in, so the wrong
    // store 1002 is the one thing left to refuse.
    const Session demoSession = demo();
    struct Case {
        const char* name;
        std::optional<Session> session;
        std::string userId;
        std::int64_t error;
    };
    const Case cases[] = {
        {"no staff member named", std::nullopt, "10001", ErrorCode::badRequest},
        {"unknown staff member", Session{"99999", "1001"}, "99999", ErrorCode::unauthorized},
        {"a staff member who has not signed in", Session{"10007", "1002"}, "10007", ErrorCode::unauthorized},
        {"another branch store", Session{"10001", "1002"}, "10001", ErrorCode::forbidden},
        {"another staff member's record", demoSession, "10002", ErrorCode::forbidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reply reply = client->send(HTTPMethod::GET, "/employees/auditInfo?userId=" + c.userId, {}, c.session);
        EXPECT_EQ(errorOf(reply), c.error);
        // A refusal must not carry part of the record.
        EXPECT_EQ(reply.json["auditStatus"].kind(), JsonValue::Kind::Null);
    }
    // The two other signed-in paths give the same error when no session is sent, although their
    // queries are well formed.
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, "/users/userInfo/patientInfo?userName=13900000001")),
              ErrorCode::badRequest);
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, "/images/qiniu/upToken?patientId=P10001&type=1")),
              ErrorCode::badRequest);
}

// Follows two records through their changes. Account 10002 starts at status 0 and moves to 1 by
// submitting; account 10004 starts at 2 and returns to 1 by correcting its certificate. POST
// creates the record and PUT changes an existing one, so the calls can't be swapped.
TEST_F(SandboxServerTest, AuditSubmissionAndCorrection) {
    const Session notSubmitted = signIn("13800000000", kStaffPassword);
    // Nothing has been submitted for 10002 yet, so there is no record to correct.
    EXPECT_EQ(errorOf(client->send(HTTPMethod::PUT, "/employees/auditInfo",
                                   {{"userId", "10002"}, {"certificateImgUrl", "https://x/c.jpg"}}, notSubmitted)),
              ErrorCode::notFound);
    // The date must be fourteen digits without dashes. This refusal must store nothing, or the
    // submission that follows would be forbidden as a second one.
    EXPECT_EQ(errorOf(submitAudit(notSubmitted, "2026-12-16")), ErrorCode::badRequest);

    Reply saved = submitAudit(notSubmitted);
    ASSERT_TRUE(succeeded(saved));
    auto record = ResponseParser::parseAuditInfo(auditRecord(notSubmitted, "10002").json);
    EXPECT_EQ(*record->auditStatus, 1);
    EXPECT_EQ(*record->realName, "赵新名");
    // The store name in the record is the branch store of the form, not the main store.
    EXPECT_EQ(*record->storeName, "滨江店");
    EXPECT_EQ(*record->createDate, "20261216093000");
    EXPECT_EQ(*record->certificateImgUrl, "");
    // At status 1 another submission is refused, even with the same values.
    EXPECT_EQ(errorOf(submitAudit(notSubmitted)), ErrorCode::forbidden);

    const Session rejected = signIn("13800000002", kStaffPassword);
    Reply corrected = client->send(HTTPMethod::PUT, "/employees/auditInfo",
                                   {{"userId", "10004"}, {"certificateImgUrl", "https://x/new.jpg"}}, rejected);
    ASSERT_TRUE(succeeded(corrected));
    record = ResponseParser::parseAuditInfo(auditRecord(rejected, "10004").json);
    EXPECT_EQ(*record->auditStatus, 1);
    EXPECT_EQ(*record->certificateImgUrl, "https://x/new.jpg");
    // The request sends no update date, so the server supplies it. The length is all that is
    // checked here: fourteen characters, as in createDate.
    EXPECT_EQ(record->updateDate->size(), 14u);
    EXPECT_TRUE(succeeded(login("13800000002", kStaffPassword)));
    // The new status has to reach the login reply too, not only the audit record.
    EXPECT_EQ(login("13800000002", kStaffPassword).json["auditStatus"].integerValue(), 1);
}

// The reply holds two lists: the whole staff of the store, and its most used members cut to the
// size asked for.
TEST_F(SandboxServerTest, StaffListOfTheBranchStore) {
    const Session session = demo();
    Reply reply = employees(session, "1001");
    ASSERT_TRUE(succeeded(reply));
    auto [staff, mostUsed] = ResponseParser::parseEmployeeBaseInfoList(reply.json);
    // Asserted, because staff[0] is read next. Six of the seven seeded accounts belong to store
    // 1001.
    ASSERT_EQ(staff.size(), 6u);
    EXPECT_EQ(*staff[0]->userId, "10001");
    EXPECT_EQ(*staff[0]->userName, kDemoPhone);
    EXPECT_EQ(*staff[0]->realName, "王演示");
    EXPECT_EQ(*staff[0]->telephone, kDemoPhone);
    EXPECT_EQ(*staff[0]->headImg, "");
    for (const auto& e : staff) EXPECT_NE(*e->userId, "10007");  // another store's
    ASSERT_EQ(mostUsed.size(), 5u);
    // Sorted by use and not by id: 10005 and 10006 come before 10003. With a size of 5 the sixth
    // member, 10002, drops out.
    const char* const byUse[] = {"10001", "10005", "10006", "10003", "10004"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(*mostUsed[i]->userId, byUse[i]);

    EXPECT_EQ(ResponseParser::parseEmployeeBaseInfoList(employees(session, "1001", "2").json).second.size(), 2u);
    // The store in the path differs from the session's own 1001. That is a bad request here,
    // whereas a session naming the wrong store is forbidden.
    EXPECT_EQ(errorOf(employees(session, "1002")), ErrorCode::badRequest);
    EXPECT_EQ(errorOf(employees(session, "1001", "many")), ErrorCode::badRequest);
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, "/employees/infos/base?branchStoreId=1001", {}, session)),
              ErrorCode::badRequest);
}

TEST_F(SandboxServerTest, FeaturedAccountsAreTheLicensedPharmacistsOfTheBranchStore) {
    const Session session = demo();
    Reply reply = client->send(HTTPMethod::GET, "/friends/bigV?branchStoreId=1001", {}, session);
    ASSERT_TRUE(succeeded(reply));
    // Of the staff of store 1001, 10006 is the one seeded with audit status 4.
    EXPECT_EQ(ResponseParser::parseBigVList(reply.json), std::vector<std::string>{"10006"});
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, "/friends/bigV?branchStoreId=1001")), ErrorCode::badRequest);
}

// One member account can stand for two patients. The reply lays them side by side: patientId and
// patientName for the first, patientId2 and patientName2 for the second.
TEST_F(SandboxServerTest, MemberInformationOfTheBranchStore) {
    const Session session = demo();
    Reply reply = client->send(HTTPMethod::GET, "/users/userInfo/patientInfo?userName=13900000001&employeeUserId=10001",
                               {}, session);
    ASSERT_TRUE(succeeded(reply));
    EXPECT_EQ(reply.json["userId"].stringValue(), "20001");
    EXPECT_EQ(reply.json["patientId"].stringValue(), "30001");
    EXPECT_EQ(reply.json["patientName"].stringValue(), "陈一");
    EXPECT_EQ(reply.json["patientId2"].stringValue(), "30002");
    EXPECT_EQ(reply.json["patientName2"].stringValue(), "陈一母亲");
    EXPECT_EQ(reply.json["telephone"].stringValue(), "13900000001");

    Reply single = client->send(HTTPMethod::GET, "/users/userInfo/patientInfo?userName=13900000002", {}, session);
    // A member with one patient gives an empty second id.
    EXPECT_EQ(single.json["patientId2"].stringValue(), "");

    // Both numbers get the same answer, so staff can't tell a member of another store from a
    // number nobody has.
    for (const char* userName : {"13900000003", "13900009999"}) {  // another store's member; nobody
        SCOPED_TRACE(userName);
        Reply missing =
            client->send(HTTPMethod::GET, std::string("/users/userInfo/patientInfo?userName=") + userName, {}, session);
        EXPECT_EQ(missing.status, 200);
        EXPECT_EQ(errorOf(missing), ErrorCode::notFound);
    }
    // The employee id may be left out, as the request for the single patient shows, but when given
    // it must be the signed-in one: 10002 is refused in a session of 10001.
    EXPECT_EQ(
        errorOf(client->send(HTTPMethod::GET, "/users/userInfo/patientInfo?userName=13900000001&employeeUserId=10002",
                             {}, session)),
        ErrorCode::badRequest);
}

TEST_F(SandboxServerTest, UploadTokens) {
    const Session session = demo();
    Reply reply = client->send(HTTPMethod::GET, "/images/qiniu/upToken?patientId=P10001&type=4", {}, session);
    ASSERT_TRUE(succeeded(reply));
    const std::string token = reply.json["uptoken"].stringValue();
    const std::string name = reply.json["imgName"].stringValue();
    const std::string url = reply.json["imgUrl"].stringValue();
    EXPECT_EQ(token.size(), 40u);
    // The name starts with the type asked for, so type=4 gives "4-" at the front.
    EXPECT_TRUE(name.starts_with("4-") && name.ends_with(".jpg")) << name;
    // The address is the picture storage's.
    EXPECT_EQ(url, server->outsideURL() + "/pictures/" + name);
    // The same request again must give another name, or a second upload would share the first
    // one's address.
    Reply second = client->send(HTTPMethod::GET, "/images/qiniu/upToken?patientId=P10001&type=4", {}, session);
    EXPECT_NE(second.json["imgName"].stringValue(), name);

    // Type 3 is refused although 1 and 4 are accepted, and a missing type or patient is as bad as
    // an empty patient.
    for (const char* query : {"patientId=P10001&type=3", "patientId=P10001", "patientId=&type=1", "type=1"}) {
        SCOPED_TRACE(query);
        EXPECT_EQ(errorOf(client->send(HTTPMethod::GET, std::string("/images/qiniu/upToken?") + query, {}, session)),
                  ErrorCode::badRequest);
    }
}

TEST_F(SandboxServerTest, TheDatabaseKeepsItsDataAcrossRestarts) {
    // The password is changed through the server's own paths, so what the restart must keep is
    // data written while it ran.
    ASSERT_TRUE(succeeded(askForCode("13800000001", 2)));
    ASSERT_TRUE(succeeded(resetPassword("13800000001", "changed", sentCode("13800000001"))));
    // The old server is released before start() opens a new one on the same directory.
    client.reset();
    server.reset();
    start();
    EXPECT_TRUE(succeeded(login("13800000001", "changed")));
    // The seeded password must stay refused: starting on an existing database may not put the
    // seeded accounts back as they were.
    EXPECT_EQ(errorOf(login("13800000001", kStaffPassword)), ErrorCode::wrongPassword);
}

}  // namespace
