// The sandbox's glucose readings and network meters, over HTTPS: the grade
// of a reading, the checks on each field, the bound meters of a patient,
// binding and unbinding with their codes, and who may touch which patient.

#include "tests/tools/SandboxServerFixture.h"

namespace sandboxtest {

namespace {

// Helpers for the reading and meter routes. The session is an argument of each request, so a test
// can repeat a valid request with a staff id that is not signed in.
class SandboxDeviceRoutesTest : public SandboxServerFixture {
protected:
    // A form that is accepted as it stands for an ordinary stage and value. patientId must stay
    // the first item, because tests below overwrite or erase it by position.
    platform::QueryItems reading(const std::string& stage, const std::string& value) {
        return {{"patientId", "30001"},
                {"stage", stage},
                {"bloodsugar", value},
                {"acquisitionTime", "20261217083000"},
                {"imei", "0123456789ABCDEF"}};
    }
    Reply upload(const Session& session, const platform::QueryItems& form) {
        return client->send(platform::HTTPMethod::POST, "/measurements/bss/bluetoothBss", form, session);
    }
    Reply list(const Session& session, const std::string& patientId) {
        return client->send(platform::HTTPMethod::GET, "/devices/gprs/patientDevices/binding?patientId=" + patientId,
                            {}, session);
    }
    Reply bind(const Session& session, const std::string& patientId, const std::string& imei, const std::string& type) {
        return client->send(platform::HTTPMethod::POST, "/devices/gprs/patientDevices/binding",
                            {{"patientId", patientId}, {"imei", imei}, {"type", type}}, session);
    }
    Reply unbind(const Session& session, const std::string& patientId, const std::string& imei,
                 const std::string& type) {
        // The fields go on the path, unlike in bind, because send attaches a form only to POST and
        // PUT.
        return client->send(
            platform::HTTPMethod::DELETE,
            "/devices/gprs/patientDevices/binding?patientId=" + patientId + "&imei=" + imei + "&type=" + type, {},
            session);
    }
    // Gives "imei/type" strings in the server's order, so comparing the result checks that order
    // too.
    static std::vector<std::string> meters(const Reply& reply) {
        std::vector<std::string> found;
        for (const auto& meter : reply.json["deviceList"].arrayElements())
            found.push_back(meter["imei"].stringValue() + "/" + std::to_string(meter["type"].integerValue()));
        return found;
    }
};

TEST_F(SandboxDeviceRoutesTest, AReadingIsStoredWithItsGrade) {
    Session session = demo();
    struct Case {
        const char* stage;
        const char* value;
        std::int64_t status;
    };
    // The stage decides how a value is graded: 7.1 at stage 2 is already grade 4, while 7.8 at
    // stage 3 is only grade 2. The values 0 and 409.5 are the ends of the accepted range; the next
    // test has -0.1 and 409.6 refused.
    for (const Case& c :
         {Case{"1", "3.8", 1}, Case{"2", "6.1", 2}, Case{"1", "7", 3}, Case{"2", "7.1", 4}, Case{"3", "7.8", 2},
          Case{"3", "10", 3}, Case{"4", "11.2", 4}, Case{"4", "0", 1}, Case{"3", "409.5", 4}}) {
        Reply reply = upload(session, reading(c.stage, c.value));
        ASSERT_TRUE(succeeded(reply)) << reply.body;
        EXPECT_EQ(reply.json["status"].integerValue(), c.status) << c.stage << " " << c.value;
        EXPECT_FALSE(reply.json["id"].stringValue().empty());
    }
}

TEST_F(SandboxDeviceRoutesTest, AReadingWithABadFieldIsRefused) {
    Session session = demo();
    // Each pair spoils one field. The times are one digit short, in month 13, and punctuated; the
    // imei values are in lower case, one character short, and empty. "nan" matters because many
    // number parsers accept it and it compares false with both limits, so a plain range check
    // would let it through.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"stage", "0"},
        {"stage", "5"},
        {"stage", "a"},
        {"bloodsugar", "-0.1"},
        {"bloodsugar", "409.6"},
        {"bloodsugar", "x"},
        {"bloodsugar", "nan"},
        {"acquisitionTime", "2026121708300"},
        {"acquisitionTime", "20261317083000"},
        {"acquisitionTime", "2026-12-17 08:30"},
        {"imei", "0123456789abcdef"},
        {"imei", "0123456789ABCDE"},
        {"imei", ""},
    };
    for (const auto& [key, value] : bad) {
        // Built anew for each pair, so only one field is wrong at a time and the refusal can be
        // put down to it.
        auto form = reading("1", "5.0");
        for (auto& item : form)
            if (item.first == key) item.second = value;
        EXPECT_EQ(errorOf(upload(session, form)), ErrorCode::badRequest) << key << "=" << value;
    }
    auto form = reading("1", "5.0");
    // Removes patientId altogether. Here a missing patient is a bad request, whereas the list
    // route below answers an empty one with forbidden.
    form.erase(form.begin());
    EXPECT_EQ(errorOf(upload(session, form)), ErrorCode::badRequest);
}

TEST_F(SandboxDeviceRoutesTest, OnlyTheStoresPatientsAndASignedInStaffMember) {
    Session session = demo();
    auto other = reading("1", "5.0");
    other[0].second = "30004";  // a member of store 1002
    EXPECT_EQ(errorOf(upload(session, other)), ErrorCode::forbidden);
    EXPECT_EQ(errorOf(list(session, "30004")), ErrorCode::forbidden);
    EXPECT_EQ(errorOf(list(session, "")), ErrorCode::forbidden);
    EXPECT_EQ(errorOf(bind(session, "30004", "4270000001", "2")), ErrorCode::forbidden);
    EXPECT_EQ(errorOf(unbind(session, "30004", "4270000001", "2")), ErrorCode::forbidden);
    // The patient does belong to store 1001, so what is refused here is the staff id.
    EXPECT_EQ(errorOf(list({"10005", "1001"}, "30001")), ErrorCode::unauthorized);
    EXPECT_EQ(errorOf(upload({"10005", "1001"}, reading("1", "5.0"))), ErrorCode::unauthorized);
}

TEST_F(SandboxDeviceRoutesTest, ListsBindsAndUnbindsMeters) {
    Session session = demo();
    EXPECT_EQ(meters(list(session, "30001")), std::vector<std::string>{"2005300001/1"});
    EXPECT_TRUE(meters(list(session, "30002")).empty());

    Reply bound = bind(session, "30001", "4270000001", "2");
    EXPECT_TRUE(succeeded(bound)) << bound.body;
    // errorOf also reads the code of a successful reply, which is 200.
    EXPECT_EQ(errorOf(bound), 200);
    EXPECT_EQ(meters(list(session, "30001")), (std::vector<std::string>{"2005300001/1", "4270000001/2"}));

    // 4270000001 was bound to 30001 just above. 4270000003 is taken without any binding in this
    // test, and not by 30001, as the refused unbinding below shows.
    EXPECT_EQ(errorOf(bind(session, "30002", "4270000001", "2")), ErrorCode::deviceAlreadyBound);
    EXPECT_EQ(errorOf(bind(session, "30002", "4270000003", "2")), ErrorCode::deviceAlreadyBound);
    EXPECT_EQ(errorOf(bind(session, "30002", "4270009999", "2")), ErrorCode::deviceNotFound);
    EXPECT_EQ(errorOf(bind(session, "30002", "08600000000001", "2")), ErrorCode::deviceNotFound);
    // The same number as above gives "not found" with type 2 but a bad request with type 3, so the
    // type is checked in its own right.
    EXPECT_EQ(errorOf(bind(session, "30002", "08600000000001", "3")), ErrorCode::badRequest);

    // Unbinding must name the patient who holds the meter. The refusal leaves the binding in
    // place, which the successful call below depends on.
    EXPECT_EQ(errorOf(unbind(session, "30002", "4270000001", "2")), ErrorCode::deviceNotFound);
    EXPECT_EQ(errorOf(unbind(session, "30001", "4270000003", "2")), ErrorCode::deviceNotFound);
    EXPECT_TRUE(succeeded(unbind(session, "30001", "4270000001", "2")));
    // Unbinding is not repeatable: once the meter is free, a second request finds nothing.
    EXPECT_EQ(errorOf(unbind(session, "30001", "4270000001", "2")), ErrorCode::deviceNotFound);
    EXPECT_EQ(meters(list(session, "30001")), std::vector<std::string>{"2005300001/1"});
}

}  // namespace

}  // namespace sandboxtest
