// The sandbox's free call-back minutes and the store's colleagues (the tag
// "Colleague"): per store, with their IM accounts, null name, portrait and
// telephone number, and the access rules of the messaging paths.

#include "tests/tools/SandboxServerFixture.h"

#include <gmock/gmock.h>

using namespace sandboxtest;
using platform::HTTPMethod;

namespace {

class SandboxCallBackRoutesTest : public SandboxServerFixture {
protected:
    // The account and store travel in the session, so a path without branchStoreId or
    // employeeUserId still says who is asking.
    Reply get(const std::string& pathAndQuery, const Session& session) {
        return client->send(HTTPMethod::GET, pathAndQuery, {}, session);
    }
    // The colleague of that user id in the list; null when it is not there.
    static JsonValue colleague(const JsonValue& list, const std::string& userId) {
        // Scans in list order and returns the first match, so a duplicate user id would go
        // unnoticed here.
        for (const JsonValue& entry : list.arrayElements())
            if (entry["userId"].stringValue() == userId) return entry;
        return {};
    }
};

// Reads the balance first through two sign-ins, then with the store named only in the query, and
// finally checks both refusals: nobody signed in, and the wrong store.
TEST_F(SandboxCallBackRoutesTest, FreeMinutesAreTheStoresOwn) {
    struct Case {
        std::string phone;
        std::string password;
        std::int64_t minutes;
    };
    // Both passes request the same path, so the differing 30 and 0 can only come from the store
    // behind each sign-in.
    for (const Case& c : {Case{kDemoPhone, kDemoPassword, 30}, Case{"13800000005", kStaffPassword, 0}}) {
        Reply reply = get("/messages/call/minutes/left", signIn(c.phone, c.password));
        ASSERT_TRUE(succeeded(reply)) << reply.body;
        EXPECT_EQ(reply.json["leftMinutes"].integerValue(), c.minutes) << c.phone;
    }
    const Session session = demo();
    // The free-call screen names the store alone.
    Reply named = client->send(HTTPMethod::GET, "/messages/call/minutes/left?branchStoreId=1001");
    EXPECT_EQ(named.json["leftMinutes"].integerValue(), 30) << named.body;
    // This session is written by hand and 10002 never signs in during the test, so naming an
    // existing store does not help.
    EXPECT_EQ(errorOf(get("/messages/call/minutes/left", {"10002", "1001"})), ErrorCode::unauthorized);
    // Here the staff member is signed in but asks for store 1002, which is not their own; that is
    // forbidden rather than unauthorized.
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET,
                                   "/messages/call/minutes/left?branchStoreId=1002&employeeUserId=" + session.userId)),
              ErrorCode::forbidden);
}

// Follows the path from the tag tree to the list and its count, then checks single entries, and
// last the limits between stores.
TEST_F(SandboxCallBackRoutesTest, ColleaguesAreTheStoresStaffUnderTheirOwnTag) {
    const Session session = demo();
    Reply init = get("/friends/patients/tags/init", session);
    ASSERT_TRUE(succeeded(init)) << init.body;
    // Taking the last element also pins the position: the colleague type has to close the list of
    // large tag types.
    const JsonValue colleagueType = init.json["largeTagTypeList"].arrayElements().back();
    EXPECT_EQ(colleagueType["content"].stringValue(), "店内同事");
    // The size is asserted, not just expected, because the next lines index element 0.
    ASSERT_EQ(colleagueType["tagList"].arrayElements().size(), 1u);
    EXPECT_EQ(colleagueType["tagList"].arrayElements()[0]["content"].stringValue(), "同事");
    EXPECT_EQ(colleagueType["tagList"].arrayElements()[0]["type"].stringValue(), "Colleague");

    Reply list = get("/friends/patients/tags?patientTagType=Colleague", session);
    ASSERT_TRUE(succeeded(list)) << list.body;
    const JsonValue colleagues = list.json["patientList"];
    // The 32 include the signed-in staff member, who is looked up below, and the count route has
    // to agree with the list.
    EXPECT_EQ(colleagues.arrayElements().size(), 32u);
    Reply count = get("/friends/patients/tags/count?patientTagType=Colleague", session);
    EXPECT_EQ(count.json["count"].integerValue(), 32);

    // The staff member is there with the IM account the IM service knows.
    const JsonValue self = colleague(colleagues, session.userId);
    EXPECT_EQ(self["patientName"].stringValue(), "王演示");
    EXPECT_EQ(self["telephone"].stringValue(), kDemoPhone);
    // The staff member's own account has the prefix 8, while the colleagues checked further down
    // have 7.
    EXPECT_EQ(self["voipAccount"].stringValue(), "8" + session.userId);
    EXPECT_EQ(self["headImgUrl"].stringValue(), server->outsideURL() + "/pictures/colleague.png");

    struct Case {
        std::string userId;
        bool name, portrait, telephone;
    };
    // The first row has every field; each of the others lacks exactly one, so a null name,
    // portrait and telephone are each tested apart from the rest.
    for (const Case& c : {Case{"30001", true, true, true}, Case{"30013", false, true, true},
                          Case{"30007", true, false, true}, Case{"30020", true, true, false}}) {
        const JsonValue entry = colleague(colleagues, c.userId);
        // An absent colleague comes back as null, so this stops the test before missing fields
        // could be mistaken for deliberately null ones.
        ASSERT_EQ(entry.kind(), JsonValue::Kind::Object) << c.userId;
        EXPECT_EQ(entry["patientName"].kind() != JsonValue::Kind::Null, c.name) << c.userId;
        EXPECT_EQ(entry["headImgUrl"].kind() != JsonValue::Kind::Null, c.portrait) << c.userId;
        EXPECT_EQ(entry["telephone"].kind() != JsonValue::Kind::Null, c.telephone) << c.userId;
        // The account is present even when another field is null; for 30013, the one without a
        // name, it is "730013".
        EXPECT_EQ(entry["voipAccount"].stringValue(), "7" + c.userId);
    }

    // Another store has its own colleagues only.
    Reply other = get("/friends/patients/tags?patientTagType=Colleague", signIn("13800000005", kStaffPassword));
    ASSERT_TRUE(succeeded(other)) << other.body;
    // The sign-in decides the store again: the same path that gave 32 entries above gives one
    // here.
    ASSERT_EQ(other.json["patientList"].arrayElements().size(), 1u);
    EXPECT_EQ(other.json["patientList"].arrayElements()[0]["patientName"].stringValue(), "吴城西");

    EXPECT_EQ(errorOf(get("/friends/patients/tags?patientTagType=Colleague", {"10002", "1001"})),
              ErrorCode::unauthorized);
    EXPECT_EQ(errorOf(client->send(HTTPMethod::GET,
                                   "/friends/patients/tags?patientTagType=Colleague&branchStoreId=1002"
                                   "&employeeUserId=" +
                                       session.userId)),
              ErrorCode::forbidden);
}

TEST_F(SandboxCallBackRoutesTest, MembersCarryTheirTelephoneNumbers) {
    const Session session = demo();
    // Both routes must put the member 13900000001 first, since only element 0 is examined.
    for (const std::string path :
         {"/friends/patients/tags?patientTagType=201", "/friends/patients?branchStoreId=1001&currentPage=0&size=0"}) {
        Reply reply = get(path, session);
        ASSERT_TRUE(succeeded(reply)) << reply.body;
        EXPECT_EQ(reply.json["patientList"].arrayElements()[0]["telephone"].stringValue(), "13900000001") << path;
    }
    // The store's list gives a member without a name a null one, as the tag lists do.
    Reply all = get("/friends/patients?branchStoreId=1001&currentPage=0&size=0", session);
    ASSERT_TRUE(succeeded(all)) << all.body;
    int unnamed = 0;
    for (const JsonValue& member : all.json["patientList"].arrayElements()) {
        // The member is found by userName, because the name is the very field expected to be null.
        if (member["userName"].stringValue() != "13900000007") continue;
        EXPECT_EQ(member["patientName"].kind(), JsonValue::Kind::Null);
        ++unnamed;
    }
    // Without this count the loop would pass silently if the member were missing; a duplicate
    // entry would make it 2 and fail as well.
    EXPECT_EQ(unnamed, 1);
}

}  // namespace
