// The sandbox's health data of the store's members: the whole profile with
// its save (known keys only, flags as integers, both birthday forms), the
// case photos and the measurement history with its add and delete, each
// refused for a patient of another store.

#include "tests/tools/SandboxServerFixture.h"

#include <gmock/gmock.h>

using namespace sandboxtest;

namespace {

// Shorthands for the health routes, each with an explicit session so that staff members of
// different stores can be compared on the same data.
class SandboxHealthDataTest : public SandboxServerFixture {
protected:
    Reply get(const Session& session, const std::string& path) {
        return client->send(platform::HTTPMethod::GET, path, {}, session);
    }
    // The patient is named inside the form, so a test can leave patientId out and see how that is
    // answered.
    Reply put(const Session& session, platform::QueryItems form) {
        return client->send(platform::HTTPMethod::PUT, "/profiles/healthProfiles", form, session);
    }
    Reply history(const Session& session, const std::string& patientId, int type) {
        return get(session, "/profiles/healthHistorys?patientId=" + patientId + "&type=" + std::to_string(type));
    }
    Reply add(const Session& session, platform::QueryItems form) {
        return client->send(platform::HTTPMethod::POST, "/profiles/healthHistorys", form, session);
    }
    // Only the entry's id is sent, no patient, so the server has to work out from the entry itself
    // whose store it belongs to.
    Reply remove(const Session& session, const std::string& id) {
        return client->send(platform::HTTPMethod::DELETE, "/profiles/healthHistorys?id=" + id, {}, session);
    }
};

TEST_F(SandboxHealthDataTest, TheProfileCarriesItsKeysAndSavesOnlyKnownOnes) {
    // The qualifier is needed: the local variable hides the fixture's function of the same name,
    // and a bare demo() would refer to the variable being declared.
    Session demo = this->demo();
    Reply first = get(demo, "/profiles/healthProfiles?patientId=30001");
    ASSERT_TRUE(succeeded(first)) << first.body;
    EXPECT_EQ(first.json["patientName"].stringValue(), "陈一");
    EXPECT_EQ(first.json["weight"].doubleValue(), 62.5);
    EXPECT_EQ(first.json["labourLevel"].integerValue(), 2);
    EXPECT_EQ(first.json["isSmoke"].integerValue(), 1);
    EXPECT_EQ(first.json["isHavingDm2"].integerValue(), 1);
    EXPECT_EQ(first.json["birthday"].stringValue(), "1962-11-20");
    EXPECT_EQ(first.json["valueFbg"].doubleValue(), 6.4);
    Reply bare = get(demo, "/profiles/healthProfiles?patientId=30003");
    ASSERT_TRUE(succeeded(bare));
    // Looks at the kind because that tells a missing flag from one stored as 0.
    EXPECT_EQ(bare.json["isSmoke"].kind(), JsonValue::Kind::Null) << "a profile without category keys";
    EXPECT_EQ(bare.json["patientName"].stringValue(), "林二");
    EXPECT_EQ(bare.json["height"].doubleValue(), 0) << "a member without profile data";
    EXPECT_EQ(bare.json["weight"].doubleValue(), 0);
    EXPECT_EQ(bare.json["birthday"].stringValue(), "");

    // The birthday goes in as 19700102 and must come back as 1970-01-02, the form the profile
    // above already uses. The values are checked through a second request, so they must have been
    // stored and not merely echoed.
    ASSERT_TRUE(succeeded(put(demo, {{"patientId", "30003"},
                                     {"birthday", "19700102"},
                                     {"isHavingAbl", "1"},
                                     {"neverHaveAbl", "0"},
                                     {"height", "170"},
                                     {"weight", "62.5"},
                                     {"patientName", "林二"}})));
    Reply saved = get(demo, "/profiles/healthProfiles?patientId=30003");
    EXPECT_EQ(saved.json["birthday"].stringValue(), "1970-01-02");
    EXPECT_EQ(saved.json["isHavingAbl"].integerValue(), 1);
    EXPECT_EQ(saved.json["height"].doubleValue(), 170);

    struct Case {
        platform::QueryItems form;
        std::int64_t error;
    };
    // The first four rows each carry one bad field: a key that is not accepted, a flag that is not
    // an integer, a number with a unit behind it, and a birthday in month 13. "62kg" shows that a
    // leading number is not enough. The last two rows have valid fields but no patient, or a
    // patient of another store.
    const Case refused[] = {
        {{{"patientId", "30003"}, {"isTakingDrug", "1"}}, 400},
        {{{"patientId", "30003"}, {"isSmoke", "yes"}}, 400},
        {{{"patientId", "30003"}, {"weight", "62kg"}}, 400},
        {{{"patientId", "30003"}, {"birthday", "19701302"}}, 400},
        {{{"isSmoke", "1"}}, 400},
        {{{"patientId", "30004"}, {"isSmoke", "1"}}, 403},
    };
    // The last key labels a failure. In the first four rows it is the field at fault; in the last
    // two the fault lies with patientId.
    for (const Case& c : refused) EXPECT_EQ(errorOf(put(demo, c.form)), c.error) << c.form.back().first;
    EXPECT_EQ(errorOf(get(demo, "/profiles/healthProfiles?patientId=30004")), 403);
    // 30001 was readable above, so the unknown staff id is the sole reason for the 401.
    EXPECT_EQ(errorOf(get({"99999", "1001"}, "/profiles/healthProfiles?patientId=30001")), 401);
}

TEST_F(SandboxHealthDataTest, CasePhotosOfTheTypeAsked) {
    Session demo = this->demo();
    Reply photos = get(demo, "/images/patients/images?patientId=30001&type=1");
    ASSERT_TRUE(succeeded(photos)) << photos.body;
    ASSERT_EQ(photos.json["patientImgList"].arrayElements().size(), 2u);
    EXPECT_EQ(photos.json["patientImgList"].arrayElements()[0]["createDate"].stringValue(), "2026-11-01 09:00:00");
    // A patient without photos of the type gets an empty list.
    EXPECT_EQ(get(demo, "/images/patients/images?patientId=30002&type=1").json["patientImgList"].arrayElements().size(),
              0u);
    // The demonstration members' stored photos are served at their addresses.
    for (const auto& [patient, count] : {std::pair{"30001", 2u}, std::pair{"30005", 3u}, std::pair{"30006", 4u}}) {
        auto list = get(demo, std::string("/images/patients/images?patientId=") + patient + "&type=1")
                        .json["patientImgList"]
                        .arrayElements();
        // Stops here on a wrong count, before list[0] is read from a list that might be empty.
        ASSERT_EQ(list.size(), count) << patient;
        const std::string address = list[0]["imgUrl"].stringValue();
        EXPECT_TRUE(address.starts_with(server->outsideURL() + "/pictures/")) << address;
        // The address is already complete, so it goes through perform; send would put baseURL_ in
        // front of it. No client certificate is set on this request, and the picture must be
        // served all the same.
        platform::HTTPRequest picture;
        picture.url = address;
        EXPECT_EQ(client->perform(std::move(picture)).status, 200) << address;
    }
    EXPECT_EQ(errorOf(get(demo, "/images/patients/images?patientId=30004&type=1")), 403);
    // The type is required; leaving it out does not mean every type.
    EXPECT_EQ(errorOf(get(demo, "/images/patients/images?patientId=30001")), 400);
}

TEST_F(SandboxHealthDataTest, TheHistoryListsAddsAndDeletesTheStoresEntries) {
    Session demo = this->demo();
    Reply fasting = history(demo, "30002", 5);
    ASSERT_TRUE(succeeded(fasting)) << fasting.body;
    ASSERT_EQ(fasting.json["history"].arrayElements().size(), 3u);
    EXPECT_EQ(fasting.json["history"].arrayElements()[0]["value"].doubleValue(), 5.6);
    EXPECT_EQ(fasting.json["history"].arrayElements()[0]["createDate"].stringValue(), "2026-12-01 08:05:00");
    // Type 3 starts out empty for this patient, so the single entry found after the add must be
    // the new one.
    EXPECT_EQ(history(demo, "30002", 3).json["history"].arrayElements().size(), 0u);

    Reply added = add(demo, {{"patientId", "30002"},
                             {"employeeUserId", "10001"},
                             {"value", "6.5"},
                             {"type", "3"},
                             {"createDate", "20261217080000"}});
    ASSERT_TRUE(succeeded(added)) << added.body;
    const std::string id = added.json["id"].stringValue();
    EXPECT_FALSE(id.empty());
    ASSERT_EQ(history(demo, "30002", 3).json["history"].arrayElements().size(), 1u);
    // The id returned by the add must be the one the list shows, since the deletions below rely on
    // it.
    EXPECT_EQ(history(demo, "30002", 3).json["history"].arrayElements()[0]["id"].stringValue(), id);

    struct Case {
        platform::QueryItems form;
        std::int64_t error;
    };
    // One fault to a row: a type above those accepted, a value that is not a number, a date not
    // written as 14 digits, and a patient of another store. Type 0 is refused as well, in the
    // history request below.
    const Case refused[] = {
        {{{"patientId", "30002"}, {"value", "6.5"}, {"type", "7"}, {"createDate", "20261217080000"}}, 400},
        {{{"patientId", "30002"}, {"value", "nan"}, {"type", "1"}, {"createDate", "20261217080000"}}, 400},
        {{{"patientId", "30002"}, {"value", "6.5"}, {"type", "1"}, {"createDate", "2026-12-17"}}, 400},
        {{{"patientId", "30004"}, {"value", "6.5"}, {"type", "1"}, {"createDate", "20261217080000"}}, 403},
    };
    for (const Case& c : refused) EXPECT_EQ(errorOf(add(demo, c.form)), c.error);
    EXPECT_EQ(errorOf(history(demo, "30004", 5)), 403);
    EXPECT_EQ(errorOf(history(demo, "30002", 0)), 400);

    // Another store's staff member may not delete it.
    Session other = signIn("13800000005", kStaffPassword);
    // The refusal must leave the entry where it is, or the deletion by its own store two lines
    // down would fail.
    EXPECT_EQ(errorOf(remove(other, id)), 403);
    EXPECT_EQ(errorOf(remove(demo, "abc")), 400);
    ASSERT_TRUE(succeeded(remove(demo, id)));
    // Deleting twice is an error: an id that no longer exists gets the same 400 as the malformed
    // "abc".
    EXPECT_EQ(errorOf(remove(demo, id)), 400) << "gone";
    EXPECT_EQ(history(demo, "30002", 3).json["history"].arrayElements().size(), 0u);
}

}  // namespace
