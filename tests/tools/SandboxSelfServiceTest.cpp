// The sandbox's paths of the staff member's self-service: a patient's base
// information, the picture storage with its upload grants, and the fixed
// verification code of scripted walks.

#include "tests/tools/SandboxServerFixture.h"

#include <gmock/gmock.h>

using namespace sandboxtest;

namespace {

// Adds the requests these tests repeat. The two profile helpers send through the client with a
// Session, while upload and fetch build bare requests for absolute addresses and hand over no
// Session, so a refusal there comes from the token or the name alone.
class SandboxSelfServiceTest : public SandboxServerFixture {
protected:
    // The id is joined to the query as it stands, so pass ids that need no URL encoding. An empty
    // id still sends "patientId=", which is how the 400 case below is made.
    Reply baseInfo(const Session& session, const std::string& patientId) {
        return client->send(platform::HTTPMethod::GET, "/profiles/healthProfiles/baseInfos?patientId=" + patientId, {},
                            session);
    }
    // The form goes out untouched, so a test can leave a field out or send a malformed one.
    Reply updateBaseInfo(const Session& session, platform::QueryItems form) {
        return client->send(platform::HTTPMethod::PUT, "/profiles/healthProfiles", form, session);
    }
    // Reads the id out of a fresh login reply, so each call sends another login for that account.
    // For a seeded staff member it is "P" and the user id, such as P10005 for user 10005.
    std::string patientOf(const std::string& phone, const std::string& password) {
        return login(phone, password).json["patientId1"].stringValue();
    }
    // The storage's upload: a multipart form as the application sends it.
    Reply upload(const std::string& url, const std::string& token, const std::string& key, const std::string& bytes) {
        // Must not occur inside the bytes sent, or the file part would end there.
        const std::string boundary = "----SandboxTestBoundary";
        std::string body;
        // Each part is a delimiter line, its headers, an empty line and the value, with CRLF line
        // ends as multipart requires.
        for (const auto& [name, value] : {std::pair{"token", token}, std::pair{"key", key}}) {
            body +=
                "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        }
        // The closing delimiter carries two more dashes at its end, which tells the reader that no
        // further part follows.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + key +
                "\"\r\nContent-Type: image/jpeg\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        platform::HTTPRequest request;
        request.method = platform::HTTPMethod::POST;
        request.url = url;
        // Names the boundary without the two leading dashes that the body puts before it; if the
        // two strings differ, the parts can't be found.
        request.headers.emplace_back("Content-Type", "multipart/form-data; boundary=" + boundary);
        request.body = body;
        return client->perform(std::move(request));
    }
    Reply fetch(const std::string& url) {
        platform::HTTPRequest request;
        request.url = url;
        return client->perform(std::move(request));
    }
    // Both addresses are asked of the running server at each call, because start() can put another
    // server in its place.
    std::string uploadURL() const { return server->outsideURL() + "/upload"; }
    std::string picturesURL() const { return server->outsideURL() + "/pictures/"; }
};

TEST_F(SandboxSelfServiceTest, BaseInformationOfOwnAndStorePatients) {
    Session demo = this->demo();
    const std::string own = patientOf(kDemoPhone, kDemoPassword);
    Reply mine = baseInfo(demo, own);
    ASSERT_TRUE(succeeded(mine)) << mine.body;
    EXPECT_EQ(mine.json["sex"].integerValue(), 1);
    EXPECT_EQ(mine.json["birthday"].stringValue(), "1985-03-09");
    EXPECT_EQ(mine.json["telephone"].stringValue(), kDemoPhone);

    Session plain = signIn("13800000003", kStaffPassword);
    Reply without = baseInfo(plain, patientOf("13800000003", kStaffPassword));
    ASSERT_TRUE(succeeded(without)) << without.body;
    EXPECT_EQ(without.json["sex"].integerValue(), 0);
    EXPECT_EQ(without.json["birthday"].stringValue(), "");

    EXPECT_TRUE(succeeded(baseInfo(demo, "30001")));  // a member of the same store
    // Building this table sends a login for the colleague's id. A record that exists but lies out
    // of reach gives 403, a blank id 400.
    const std::pair<std::string, std::int64_t> refused[] = {
        {"30004", 403},                                   // a member of another store
        {patientOf("13800000003", kStaffPassword), 403},  // a colleague's own record
        {"", 400},
    };
    for (const auto& [patient, error] : refused) {
        SCOPED_TRACE(patient);
        EXPECT_EQ(errorOf(baseInfo(demo, patient)), error);
    }
    // The id asked for is a real one, yet the answer is 401 and not 403: an unknown staff member
    // is turned away before the record's owner matters.
    EXPECT_EQ(errorOf(baseInfo({"99999", "1001"}, own)), 401);
}

TEST_F(SandboxSelfServiceTest, AnUpdateTakesGenderAndBirthdayAndRefusesMalformedValues) {
    Session session = signIn("13800000003", kStaffPassword);
    const std::string own = patientOf("13800000003", kStaffPassword);
    // Signs in again because patientOf has sent a later login for the same account, so the
    // requests below use the latest session.
    session = signIn("13800000003", kStaffPassword);
    struct Case {
        platform::QueryItems form;
        std::int64_t error;
    };
    // Each row spoils one thing and keeps the rest valid, so its error has one cause. "1990-13-01"
    // has the right shape but a month 13, so the pattern alone doesn't pass it.
    const Case bad[] = {
        {{{"patientId", own}, {"updateTime", "2026"}, {"sex", "1"}}, 400},
        {{{"patientId", own}, {"updateTime", "20261217093000"}, {"sex", "3"}}, 400},
        {{{"patientId", own}, {"updateTime", "20261217093000"}, {"birthday", "1990/07/01"}}, 400},
        {{{"patientId", own}, {"updateTime", "20261217093000"}, {"birthday", "1990-13-01"}}, 400},
        {{{"updateTime", "20261217093000"}, {"sex", "1"}}, 400},
        {{{"patientId", "30004"}, {"updateTime", "20261217093000"}, {"sex", "1"}}, 403},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(errorOf(updateBaseInfo(session, c.form)), c.error);
    }
    // The first bad row carried a valid sex of 1 for this very record. Still reading 0 shows that
    // a refused update stores nothing.
    EXPECT_EQ(baseInfo(session, own).json["sex"].integerValue(), 0);

    Reply saved = updateBaseInfo(
        session, {{"patientId", own}, {"updateTime", "20261217093000"}, {"sex", "2"}, {"birthday", "1990-07-01"}});
    ASSERT_TRUE(succeeded(saved)) << saved.body;
    // Only the time: the fields stay as they are.
    ASSERT_TRUE(succeeded(updateBaseInfo(session, {{"patientId", own}, {"updateTime", "20261217093001"}})));
    Reply read = baseInfo(session, own);
    EXPECT_EQ(read.json["sex"].integerValue(), 2);
    EXPECT_EQ(read.json["birthday"].stringValue(), "1990-07-01");
}

// The refused uploads come before the good one on purpose: the same token works afterwards, so a
// failed try doesn't use up the grant.
TEST_F(SandboxSelfServiceTest, TheStorageTakesOnlyGrantedUploadsAndAHeadImageShowsAtTheNextSignIn) {
    Session session = signIn("13800000003", kStaffPassword);
    const std::string own = patientOf("13800000003", kStaffPassword);
    session = signIn("13800000003", kStaffPassword);
    Reply grant =
        client->send(platform::HTTPMethod::GET, "/images/qiniu/upToken?patientId=" + own + "&type=1", {}, session);
    ASSERT_TRUE(succeeded(grant)) << grant.body;
    const std::string token = grant.json["uptoken"].stringValue();
    const std::string name = grant.json["imgName"].stringValue();
    const std::string address = grant.json["imgUrl"].stringValue();
    // The address is known as soon as the grant is given, before a picture exists there, hence the
    // 404 further down.
    EXPECT_EQ(address, picturesURL() + name);

    // An unknown token gives 401; the real token with a name other than the granted one gives 400.
    EXPECT_EQ(upload(uploadURL(), "not-granted", name, "JPEGBYTES").status, 401);
    EXPECT_EQ(upload(uploadURL(), token, "other.jpg", "JPEGBYTES").status, 400);
    EXPECT_EQ(fetch(address).status, 404);

    Reply stored = upload(uploadURL(), token, name, "JPEGBYTES");
    EXPECT_EQ(stored.status, 200) << stored.body;
    EXPECT_EQ(fetch(address).body, "JPEGBYTES");
    EXPECT_EQ(upload(uploadURL(), token, name, "AGAIN").status, 401);  // a grant is used once
    // "%2F" is an encoded slash, so the name decodes to a path one folder above the pictures. It
    // has to be answered like a picture that doesn't exist.
    EXPECT_EQ(fetch(picturesURL() + "..%2Fsandbox.sqlite").status, 404);

    // No request here names the picture as the head image; the upload made under the type=1 grant
    // is enough for the next login to carry its address.
    EXPECT_EQ(login("13800000003", kStaffPassword).json["headImgUrl"].stringValue(), address);
}

TEST_F(SandboxSelfServiceTest, TheLicensedPharmacistHasACertificatePhoto) {
    Session session = signIn("13800000004", kStaffPassword);
    Reply record = auditRecord(session, session.userId);
    const std::string address = record.json["certificateImgUrl"].stringValue();
    // Asserted before the fetch, so that an empty or foreign address stops the test instead of
    // being requested.
    ASSERT_TRUE(address.starts_with(picturesURL())) << address;
    Reply picture = fetch(address);
    EXPECT_EQ(picture.status, 200);
    // These four bytes open the PNG signature. The hex escape ends before "P", which is no hex
    // digit.
    EXPECT_TRUE(picture.body.starts_with("\x89PNG"));
}

TEST_F(SandboxSelfServiceTest, AFixedVerificationCodeServesScriptedWalks) {
    // Options are read in start(), so the server made by SetUp must go before the code is set and
    // a second one is started on the same directory. The client is released first, as in TearDown.
    client.reset();
    server.reset();
    fixedVerificationCode = "246810";
    start();
    ASSERT_TRUE(succeeded(askForCode(kNewPhone, 1)));
    EXPECT_EQ(sentCode(kNewPhone), "246810");
    EXPECT_TRUE(succeeded(registerAccount(kNewPhone, "pw", "246810")));
}

}  // namespace
