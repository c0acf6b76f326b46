// The sandbox's medication paths over HTTPS: a patient's list, adding,
// changing and removing entries with their checks (doses, times, times a
// day), patients of other stores refused, and the drug library's changes
// since a version with 4210 when nothing changed.

#include "tests/tools/SandboxServerFixture.h"

namespace {

using namespace sandboxtest;

// The helpers put the fixture's demo session on their requests; a test that needs another session,
// or none, calls client->send itself.
class SandboxMedicationRoutesTest : public SandboxServerFixture {
protected:
    void SetUp() override {
        SandboxServerFixture::SetUp();
        session = demo();
    }
    // The patient and the sort flag travel in the query string, so the form argument stays empty.
    Reply list(const std::string& patient) {
        return client->send(platform::HTTPMethod::GET, "/drugs/patientDrugs?patientId=" + patient + "&isDesc=true", {},
                            session);
    }
    // Serves both POST and PUT, whose fields go in the form. DELETE does not pass through here, as
    // its entry id goes in the query string.
    Reply write(platform::HTTPMethod method, platform::QueryItems form) {
        return client->send(method, "/drugs/patientDrugs", form, session);
    }
    Reply library(const std::string& version) {
        return client->send(platform::HTTPMethod::GET, "/drugs/libs/drugs?version=" + version, {}, session);
    }
    // Keeps the order of the reply, so comparing the result with a vector checks the order and
    // number of entries as well as their names.
    std::vector<std::string> names(const Reply& reply, const char* listKey, const char* nameKey) {
        std::vector<std::string> result;
        for (const auto& item : reply.json[listKey].arrayElements()) result.push_back(item[nameKey].stringValue());
        return result;
    }

    Session session;
};

TEST_F(SandboxMedicationRoutesTest, APatientsEntriesAreListedAddedChangedAndRemoved) {
    Reply seeded = list("30001");
    ASSERT_TRUE(succeeded(seeded)) << seeded.body;
    // An entry with an empty name is listed too, and the order matters because index 2 is read
    // next.
    EXPECT_EQ(names(seeded, "patientDrugList", "drugName"),
              (std::vector<std::string>{"", "阿莫西林胶囊", "二甲双胍片"}));
    const JsonValue thrice = seeded.json["patientDrugList"].arrayElements()[2];
    EXPECT_EQ(thrice["timesPerDay"].integerValue(), 3);
    // 9999 and 9998 come back as ordinary doses although 21 is refused elsewhere in these tests,
    // so they are exceptions to the upper limit.
    EXPECT_EQ(thrice["pillsPerTime0"].doubleValue(), 9999);
    EXPECT_EQ(thrice["pillsPerTime1"].doubleValue(), 9998);
    EXPECT_EQ(thrice["remindTime0"].stringValue(), "07:30:00");
    // This patient must start with no entries: the added one is later read at index 0, and the
    // list must be empty again after the removal.
    EXPECT_TRUE(list("30002").json["patientDrugList"].arrayElements().empty());

    // An empty remindTime1 is accepted here, whereas a malformed time gets 400. No pillsPerTime1
    // is sent, so the later change supplies it.
    Reply added = write(platform::HTTPMethod::POST, {{"patientId", "30002"},
                                                     {"drugName", "布洛芬片"},
                                                     {"pillsPerTime0", "9999"},
                                                     {"remindTime0", "07:05:00"},
                                                     {"remindTime1", ""},
                                                     {"timesPerDay", "2"}});
    ASSERT_TRUE(succeeded(added)) << added.body;
    const std::string id = added.json["patientDrugId"].stringValue();
    EXPECT_FALSE(id.empty());
    // Only the changed fields are sent. The omitted pillsPerTime0 and remindTime0 must keep 9999
    // and 07:05:00. A dose of 20 passes, while 21 does not.
    Reply changed = write(platform::HTTPMethod::PUT,
                          {{"patientId", "30002"}, {"patientDrugId", id}, {"buyNum", "4"}, {"pillsPerTime1", "20"}});
    ASSERT_TRUE(succeeded(changed)) << changed.body;
    // Copied by value, because the Reply that list returns is a temporary gone after this
    // statement.
    const JsonValue entry = list("30002").json["patientDrugList"].arrayElements()[0];
    EXPECT_EQ(entry["patientDrugId"].stringValue(), id);
    EXPECT_EQ(entry["buyNum"].integerValue(), 4);
    EXPECT_EQ(entry["pillsPerTime0"].doubleValue(), 9999);
    EXPECT_EQ(entry["pillsPerTime1"].doubleValue(), 20);
    EXPECT_EQ(entry["remindTime0"].stringValue(), "07:05:00");

    EXPECT_TRUE(
        succeeded(client->send(platform::HTTPMethod::DELETE, "/drugs/patientDrugs?patientDrugId=" + id, {}, session)));
    EXPECT_TRUE(list("30002").json["patientDrugList"].arrayElements().empty());
    // Removing the same id a second time answers 404, not a silent success.
    EXPECT_EQ(
        errorOf(client->send(platform::HTTPMethod::DELETE, "/drugs/patientDrugs?patientDrugId=" + id, {}, session)),
        404);
}

TEST_F(SandboxMedicationRoutesTest, BadValuesAreRefusedWith400) {
    // Each pair is posted alone beside a valid patient, so a 400 can be traced to one field. For
    // timesPerDay, 0 and 6 are refused, while 2 is accepted above.
    const std::pair<std::string, std::string> bad[] = {
        {"pillsPerTime0", "21"},  {"pillsPerTime2", "0.5"}, {"pillsPerTime4", "-1"},
        {"pillsPerTime1", "abc"}, {"remindTime0", "7:05"},  {"remindTime3", "24:00:00"},
        {"timesPerDay", "0"},     {"timesPerDay", "6"},     {"patientDrugId", "12"},
    };
    for (const auto& [key, value] : bad) {
        Reply reply = write(platform::HTTPMethod::POST, {{"patientId", "30001"}, {key, value}});
        EXPECT_EQ(errorOf(reply), 400) << key << "=" << value << " " << reply.body;
    }
    // Changes get the dose check too: 9997 is refused although its neighbours 9998 and 9999 are
    // accepted.
    EXPECT_EQ(errorOf(write(platform::HTTPMethod::PUT,
                            {{"patientId", "30001"}, {"patientDrugId", "1"}, {"pillsPerTime0", "9997"}})),
              400);
    // The request takes the version as eight digits, although the reply's currentVersion is
    // written with dashes. Digits alone are not enough: 20161301 has month 13.
    EXPECT_EQ(errorOf(library("2016-01-01")), 400);
    EXPECT_EQ(errorOf(library("20161301")), 400);
}

TEST_F(SandboxMedicationRoutesTest, PatientsOfOtherStoresAndUnsignedRequestsAreRefused) {
    EXPECT_EQ(errorOf(list("30004")), 403);
    EXPECT_EQ(errorOf(list("99999")), 403);
    EXPECT_EQ(errorOf(write(platform::HTTPMethod::POST, {{"patientId", "30004"}, {"drugName", "x"}})), 403);
    // An entry of this store moved to another store's patient.
    EXPECT_EQ(errorOf(write(platform::HTTPMethod::PUT, {{"patientId", "30004"}, {"patientDrugId", "1"}})), 403);
    // With no session passed the answer is 400; the session passed in the next request is refused
    // with 401 instead.
    Reply unsigned_ = client->send(platform::HTTPMethod::GET, "/drugs/patientDrugs?patientId=30001&isDesc=true");
    EXPECT_EQ(errorOf(unsigned_), 400);
    EXPECT_EQ(errorOf(client->send(platform::HTTPMethod::GET, "/drugs/libs/drugs?version=20160101", {},
                                   Session{"10999", "1001"})),
              401);
}

TEST_F(SandboxMedicationRoutesTest, TheLibraryAnswersTheChangesSinceAVersion) {
    Reply all = library("20160101");
    ASSERT_TRUE(succeeded(all)) << all.body.substr(0, 200);
    EXPECT_EQ(all.json["drugs"].arrayElements().size(), 268u);
    EXPECT_EQ(all.json["currentVersion"].stringValue(), "2016-04-01");
    // A later version yields fewer changes: 268 drugs since 20160101, four since 20160201 and one
    // since 20160301.
    EXPECT_EQ(names(library("20160201"), "drugs", "drugName"),
              (std::vector<std::string>{"阿司匹林肠溶片", "奥司他韦胶囊", "百令胶囊", "复方甘草口服溶液"}));
    EXPECT_EQ(names(library("20160301"), "drugs", "drugName"), (std::vector<std::string>{"复方甘草口服溶液"}));
    // This equals the currentVersion reported above, so no change is left to send, and the reply
    // counts as an error, not as a success with an empty list.
    Reply upToDate = library("20160401");
    EXPECT_EQ(errorOf(upToDate), 4210);
    EXPECT_FALSE(succeeded(upToDate));
}

}  // namespace
