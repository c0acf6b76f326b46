// Profile, device reports and the service's server orders through the flat
// interface and the fake service.

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "AppleDeviceToken.pb.h"
#include "DeviceDetail.pb.h"
#include "IpSpeedResult.pb.h"
#include "IpSpeedTest.pb.h"
#include "IpTransfer.pb.h"
#include "IpUpdate.pb.h"
#include "LogUpload.pb.h"
#include "PersonInfo.pb.h"
#include "QueryPersonInfo.pb.h"
#include "servicecore/source/ProfileRequests.h"
#include "wire/ServicePolicy.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/ClientFixture.h"

namespace {

// Builds the rows that three tests share: the happy path, the unsent or unanswered path and the
// call before initialisation. Each lambda makes the call under test, and the message built just
// above it holds the fields that call should send.
std::vector<RequestCase> profileCases() {
    std::vector<RequestCase> cases;
    PersonInfoInner person;
    person.set_nickname("Wang");
    person.set_sex(2);
    // The call passes an empty sign and one nullptr text. The empty text is expected as a field
    // that is present, while the nullptr argument has no field here.
    person.set_sign("");
    // The closing number needs more than 32 bits and more precision than a double has: cut to 32
    // bits it would be 9, and a double would round it to 2^60.
    cases.push_back({"set profile", 23,
                     [](std::uint32_t* n) { return KWBClient::setPersonInfo(n, "Wang", 2, nullptr, ""); },
                     codec(person), "onSetPersonInfo", "", (1ull << 60) + 9});
    PersonInfoInner sexOnly;
    // Sex 0 counts as a given value, so this request is sent. The refusal test below passes -1
    // when no sex is given.
    sexOnly.set_sex(0);
    cases.push_back({"set only sex 0", 23,
                     [](std::uint32_t* n) { return KWBClient::setPersonInfo(n, nullptr, 0, nullptr, nullptr); },
                     codec(sexOnly), "onSetPersonInfo", "", (1ull << 60) + 9});
    QueryPersonInfoInner query;
    query.set_useracc("clerk02");
    cases.push_back({"get profile", 24, [](std::uint32_t* n) { return KWBClient::getPersonInfo(n, "clerk02"); },
                     codec(query), "onGetPersonInfo",
                     R"({"nickname":"店员小王","birth":"1990-05-01","sign":"on duty","sex":2,"version":7})"});
    // The call passes neither the imei nor the device type, so the core has to add both itself.
    // The three nullptr arguments leave no field in the message.
    DeviceDetailInner device;
    device.set_imei(kDevice);
    device.set_devicetype(1);
    device.set_deviceagent("iOS;17.0;3.0.0.0");
    device.set_devicetoken("0a1b");
    // Coordinates travel as whole thousandths: 300 and 120 are read back as 0.3 and 0.12 in the
    // first test.
    device.set_latitude(300);
    device.set_longitude(120);
    cases.push_back({"device report", 22,
                     [](std::uint32_t* n) {
                         return KWBClient::reportDeviceInfo(n, "iOS;17.0;3.0.0.0", nullptr, nullptr, nullptr, "0a1b",
                                                            300, 120);
                     },
                     codec(device), "onReportDevice", ""});
    return cases;
}

class ProfileRequestsTest : public ClientFixture {
protected:
    // The tests below check orders by their trace lines, so tracing is switched on for each test,
    // after the fixture's own set-up.
    void SetUp() override {
        ClientFixture::SetUp();
        tracePath = ::testing::TempDir() + "profile-orders-trace.log";
        KWBClient::setTraceFlag(1, tracePath.c_str(), 3, nullptr, nullptr, 0, 0);
    }
    // Undoes SetUp in reverse: tracing stops before its file is removed, and the fixture is torn
    // down last.
    void TearDown() override {
        KWBClient::setTraceFlag(0, nullptr, 0, nullptr, nullptr, 0, 0);
        std::remove(tracePath.c_str());
        ClientFixture::TearDown();
    }
    // Kept as a member because TearDown has to remove the same file that SetUp named.
    std::string tracePath;
};

TEST_F(ProfileRequestsTest, EachRequestSendsItsFieldsAndReportsItsReply) {
    loginAndWait();
    expectRequestCases(profileCases());
    // The position was stored by the device report row, so this check has to follow the request
    // cases.
    const KWBClient::Position position = KWBClient::geographical();
    EXPECT_DOUBLE_EQ(position.latitude, 0.3);
    EXPECT_DOUBLE_EQ(position.longitude, 0.12);
    EXPECT_GT(recorder().traceLinesWith("setGeographical latitude=0.300000, longitude=0.120000"), 0u);
}

TEST_F(ProfileRequestsTest, EachRequestGetsOneLocalResultWhenUnsentOrUnanswered) {
    expectOneLocalResultEach(profileCases());
}

TEST_F(ProfileRequestsTest, RequestsBeforeInitialisationAnswer171003) {
    std::vector<RequestCase> cases = profileCases();
    // The token report joins the table only here. Its reply reaches no slot, so it cannot be a row
    // that waits for one.
    cases.push_back(
        {"token", 16, [](std::uint32_t* n) { return KWBClient::reportDeviceToken(n, "0a1b"); }, "", "", ""});
    expectNotInitialised(cases);
}

TEST_F(ProfileRequestsTest, RequestsThatGiveNothingAreRefused) {
    // Nothing given means null texts together with -1 for the numbers. An account or a token that
    // is empty is refused too, unlike the empty sign in profileCases, which is a valid field.
    expectRefused({
        {"profile without anything", [](std::uint32_t* n) { return KWBClient::setPersonInfo(n, 0, -1, 0, 0); }},
        {"profile of nobody", [](std::uint32_t* n) { return KWBClient::getPersonInfo(n, ""); }},
        {"device report without anything",
         [](std::uint32_t* n) { return KWBClient::reportDeviceInfo(n, 0, 0, 0, 0, 0, -1, -1); }},
        {"empty token", [](std::uint32_t* n) { return KWBClient::reportDeviceToken(n, ""); }},
    });
}

// The push-token and speed-result reports go out; their replies reach no
// slot and are not taken for server orders.
TEST_F(ProfileRequestsTest, ReportsWhoseRepliesReachNoSlot) {
    loginAndWait();
    std::uint32_t tokenNo = 0;
    ASSERT_EQ(KWBClient::reportDeviceToken(&tokenNo, "0a1b2c"), 0);
    std::uint32_t resultNo = 0;
    wire::SpeedTestResult result;
    result.network = 1;
    result.ip = "10.0.0.1";
    result.port = 80;
    result.probesSent = 10;
    result.answers = 9;
    result.averageDelay = 20;
    // The speed result is handed straight to the core's service manager, which fills in resultNo.
    // That number is compared with the envelope further down.
    ASSERT_EQ(AsynIpSpeedResult(KWBClient::core()->serviceManage(), resultNo, result), 0);
    // Requests go out asynchronously. These two waits also guard the [0] accesses below, which
    // need at least one recorded request of each number.
    ASSERT_TRUE(waitForRequestsOf(5, 1));
    ASSERT_TRUE(waitForRequestsOf(16, 1));
    EXPECT_EQ(parsed<AppleDeviceTokenInner>(requestsOf(16)[0].plainData).devicetoken(), "0a1b2c");
    auto report = parsed<IpSpeedResultInner>(requestsOf(5)[0].plainData);
    EXPECT_EQ(report.ip(), "10.0.0.1");
    EXPECT_EQ(report.lost(), 10u);
    EXPECT_EQ(report.averagedelay(), 20u);
    // The result above gives no minimum delay, and the report leaves the field out instead of
    // sending a made-up value.
    EXPECT_FALSE(report.has_mindelay());
    EXPECT_EQ(requestsOf(5)[0].envelope.protoclientno(), resultNo);

    // A later request's result shows both replies were handled.
    std::uint32_t later = 0;
    ASSERT_EQ(KWBClient::getPersonInfo(&later, "clerk02"), 0);
    recorder().waitFor("onGetPersonInfo", later);
    // Number 5 serves both the speed result and the server's ping order, so a reply mistaken for
    // an order would show up as this trace line.
    EXPECT_EQ(recorder().traceLinesWith("dravik_core_ping_server"), 0u);
    for (const SlotCall& call : recorder().calls()) {
        EXPECT_TRUE(call.clientNo != tokenNo && call.clientNo != resultNo) << call.slot;
    }
}

// A null ip leaves the field absent, which is how the entry without address is made. The returned
// pointer belongs to the order and is valid only while that entry exists.
IpSpeedTestInner::ServerAddr* addServer(IpSpeedTestInner& order, const char* ip, std::uint32_t port) {
    IpSpeedTestInner::ServerAddr* server = order.add_serveraddr();
    if (ip) server->set_ip(ip);
    server->set_port(port);
    return server;
}

// Each order reaches the core's step with its values and, for absent
// fields, the defaults.
TEST_F(ProfileRequestsTest, ServerOrdersReachTheCoreWithTheirDefaults) {
    loginAndWait();
    // Policy and type stay unset, so the first expected line shows their defaults, policy=2 and
    // type=1. The file server order sets both and shows 1 and 3.
    IpTransferInner connector;
    connector.set_ipaddr("10.1.1.1");
    connector.set_ipport(8000);
    IpTransferInner fileServer;
    fileServer.set_ipaddr("10.1.1.2");
    fileServer.set_ipport(8090);
    fileServer.set_policy(1);
    fileServer.set_type(3);

    // With policy type 2 the listed addresses are pinged one by one. Of the three entries the
    // middle one has no address, so two trace lines result, with the defaults count=10, timeOut=-1
    // and sendIntervals=1000.
    IpSpeedTestInner listed;
    listed.set_policytype(2);
    addServer(listed, "10.0.0.1", 80);
    addServer(listed, nullptr, 81)->set_type(9);
    addServer(listed, "10.0.0.3", 82);
    IpSpeedTestInner everyConnector;
    everyConnector.set_count(3);
    everyConnector.set_interval(200);
    everyConnector.set_timeout(0);
    everyConnector.set_uploadpolicy(1);
    everyConnector.set_remotehost("1.2.3.4");
    addServer(everyConnector, "10.9.9.9", 99);

    IpUpdateInner newerFile;
    newerFile.set_version(5);
    newerFile.set_url("http://files.example/ServerAddr.xml");
    // This order has no url, and its trace line is expected without one.
    IpUpdateInner nextRelogin;
    nextRelogin.set_version(6);
    nextRelogin.set_policy(2);

    fake.pushMessage(3, connector);
    fake.pushMessage(3, fileServer);
    fake.pushMessage(5, listed);
    fake.pushMessage(5, everyConnector);
    fake.pushMessage(8, newerFile);
    fake.pushMessage(8, nextRelogin);

    const char* const lines[] = {
        "dravik_core_chang_connetcted_tcp,ip=10.1.1.1,port=8000,policy=2,type=1",
        "dravik_core_chang_connetcted_tcp,ip=10.1.1.2,port=8090,policy=1,type=3",
        "dravik_core_ping_server,policy=2,uploadpolicy=2,clientIp=,p_addr=10.0.0.1,port=80,type=1,count=10,"
        "timeOut=-1 ms,sendIntervals=1000 ms",
        "dravik_core_ping_server,policy=2,uploadpolicy=2,clientIp=,p_addr=10.0.0.3,port=82,type=1,count=10,"
        "timeOut=-1 ms,sendIntervals=1000 ms",
        "dravik_core_ping_server,policy=1,uploadpolicy=1,clientIp=1.2.3.4,port=0,type=1,count=3,timeOut=0 ms,"
        "sendIntervals=200 ms",
        "dravik_core_download_serverfile,version=5,m_XMLverson=0,url=http://files.example/ServerAddr.xml",
        "dravik_core_download_serverfile,version=6,m_XMLverson=0",
    };
    for (const char* line : lines) EXPECT_TRUE(recorder().waitForTraceLine(line)) << line;
    // Counted only after every expected line has arrived: two from the listed order and one from
    // the other make three.
    EXPECT_EQ(recorder().traceLinesWith("dravik_core_ping_server"), 3u) << "the entry without address is skipped";
}

TEST_F(ProfileRequestsTest, OrdersThatCannotBeReadReachNothing) {
    loginAndWait();
    IpTransferInner order;
    order.set_ipaddr("10.1.1.1");
    // This body is readable, but it comes with an error code instead of 200. The next two come
    // with 200 and have bodies that cannot be read.
    fake.push(3, codec(order), false, 404001);
    fake.push(5, "", false, 200);
    fake.push(8, std::string("\x05\x08", 2), false, 200);
    // The valid order goes last as a marker. Once version 77 shows in the trace, the three before
    // it have been handled, so the zero counts below mean refused and not merely late.
    IpUpdateInner marker;
    marker.set_version(77);
    fake.pushMessage(8, marker);
    ASSERT_TRUE(recorder().waitForTraceLine("dravik_core_download_serverfile,version=77"));
    EXPECT_EQ(recorder().traceLinesWith("dravik_core_chang_connetcted_tcp"), 0u);
    EXPECT_EQ(recorder().traceLinesWith("dravik_core_ping_server"), 0u);
    EXPECT_EQ(recorder().traceLinesWith("dravik_core_download_serverfile"), 1u);
}

// The log-upload order reaches the application's slot, a time-out in
// minutes becoming a deadline in seconds.
TEST_F(ProfileRequestsTest, TheLogOrderReachesTheApplicationWithItsDefaults) {
    loginAndWait();
    LogUploadInner timed;
    timed.set_enablelog(1);
    timed.set_level(3);
    timed.set_timeout(10);
    LogUploadInner off;
    off.set_enablelog(0);
    // Taken before the push, so it is a lower bound for the moment the core adds the time-out. Ten
    // minutes give 600 seconds, and the upper bound reads the clock again afterwards.
    const std::int64_t before = std::time(nullptr);
    fake.pushMessage(7, timed);
    fake.pushMessage(7, off);
    // The off order sets neither level nor policy, so both are -1 in the text. It was pushed
    // second, so the timed order has been reported by then.
    recorder().waitFor([](const SlotCall& c) {
        return c.slot == "onReceiveServerEnableTrace" && c.text == "enable=0,level=-1,policy=-1";
    });
    std::vector<SlotCall> orders;
    for (const SlotCall& call : recorder().calls()) {
        if (call.slot == "onReceiveServerEnableTrace") orders.push_back(call);
    }
    // Switching the log off uploads what it wrote; the upload's end may tell
    // the application once more that the log is off.
    ASSERT_GE(orders.size(), 2u);
    ASSERT_LE(orders.size(), 3u);
    // rfind with position 0 tests for a prefix, so each call after the first must be a switch-off
    // whatever its other values are.
    for (std::size_t i = 1; i < orders.size(); ++i) EXPECT_EQ(orders[i].text.rfind("enable=0,", 0), 0u) << i;
    EXPECT_EQ(orders[0].text, "enable=1,level=3,policy=-1");
    // The slot's deadline is recorded in the version field of SlotCall. An order without a
    // time-out gives -1 there.
    const auto deadline = static_cast<std::int64_t>(orders[0].version);
    EXPECT_GE(deadline, before + 600);
    EXPECT_LE(deadline, std::time(nullptr) + 600);
    EXPECT_EQ(static_cast<std::int64_t>(orders[1].version), -1);
}

}  // namespace
