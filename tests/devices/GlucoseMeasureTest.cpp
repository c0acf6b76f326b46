// The glucose measuring screen over HTTPS to the sandbox, with the simulated
// meter: from the connection to the grade, the meal time by the hour, the
// value of the result digits, readings kept and sent again at the next
// opening when the server was out of reach but never after a refusal, the
// device identifier of the setting on every reading, and a screen that goes
// letting its meter go.

#include "app/devices/BloodGlucoseMeasureVC.h"
#include "app/devices/GlucoseReading.h"
#include "app/devices/SimulatedGlucoseMeter.h"
#include "app/screens/NavigationRegistry.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Settings.h"
#include "tests/devices/DevicesAppTest.h"
#include "tests/tools/SandboxClient.h"

#include <fstream>

namespace devicestest {

namespace {

using devices::BLEState;
using devices::MeterScript;

class GlucoseMeasureTest : public DevicesAppTest {
protected:
    // A meter that connects after a second and sends the result two seconds later.
    static MeterScript meterWithResult(std::uint16_t result, const std::string& meterId = "3C4A92F1-0B7E") {
        MeterScript script;
        script.meter(meterId).power(BLEState::PoweredOn).wait(1).advertise(meterId).wait(1);
        script.notify(meterId, devices::meterPacket(0x03)).wait(1);
        script.notify(meterId, devices::meterPacket(0x04, result));
        return script;
    }
    void useMeter(MeterScript script) {
        meter = devices::SimulatedGlucoseMeter::make(std::move(script));
        devices::BGSincoreBLEEngine::setCentralMaker([this] { return meter; });
    }
    void openAt(int hour, int minute) {
        platform::NSDate::setNowForTesting(platform::NSCalendar::dateFromComponents({2026, 12, 17, hour, minute, 0}));
        screen = NavigationRegistry::shared().makeAs<BloodGlucoseMeasureVC>("BloodGlucoseMeasureVC");
        ASSERT_TRUE(screen);
        open(screen);
    }
    std::vector<sandbox::SqlRow> readings() { return sandboxRows("SELECT * FROM glucose_readings ORDER BY id"); }

    std::shared_ptr<devices::SimulatedGlucoseMeter> meter;
    std::shared_ptr<BloodGlucoseMeasureVC> screen;
};

TEST_F(GlucoseMeasureTest, TheMealTimeFollowsTheHour) {
    struct Case {
        int hour, minute;
        const char* slot;
    };
    for (const Case& c : {Case{5, 59, "早起"}, Case{6, 30, "餐前"}, Case{7, 0, "餐后"}, Case{18, 59, "餐后"},
                          Case{19, 0, "睡前"}, Case{0, 0, "早起"}, Case{23, 59, "睡前"}}) {
        useMeter({});
        openAt(c.hour, c.minute);
        EXPECT_EQ(screen->segmentedControl->titleForSegmentAtIndex(screen->segmentedControl->selectedSegmentIndex()),
                  c.slot)
            << c.hour << ":" << c.minute;
        driver.back();
    }
}

TEST_F(GlucoseMeasureTest, TheValueOfTheResultDigits) {
    struct Case {
        const char* digits;
        const char* shown;
    };
    BloodGlucoseMeasureVC vc;
    for (const Case& c : {Case{"0064", "10.0"}, Case{"F064", "10.0"}, Case{"0FFF", "409.5"}, Case{"00G5", "0.5"},
                          Case{"0000", "0.0"}, Case{"00a5", "0.5"}}) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(vc.getGlucoseResult(c.digits)));
        EXPECT_STREQ(text, c.shown) << c.digits;
    }
}

TEST_F(GlucoseMeasureTest, AReadingIsShownUploadedAndGraded) {
    useMeter(meterWithResult(0x0064));
    openAt(9, 0);  // after a meal
    EXPECT_TRUE(driver.isShowing("请插入试纸"));
    driver.wait(1.5);
    EXPECT_TRUE(driver.isShowing("连接成功"));
    EXPECT_FALSE(screen->imageBLEON->isHidden());
    driver.wait(2);
    EXPECT_TRUE(driver.isShowing("10.0"));
    EXPECT_TRUE(driver.isShowing("您的测量结果"));
    EXPECT_TRUE(driver.isShowing("餐后"));
    ASSERT_TRUE(waitFor([&] { return driver.isShowing("偏高"); })) << driver.screenText();
    EXPECT_FALSE(screen->imageTestResultAbnormal->isHidden());

    auto stored = readings();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].text("patient_id"), "30001");
    EXPECT_EQ(stored[0].integer("stage"), 3);
    EXPECT_EQ(stored[0].integer("tenths"), 100);
    EXPECT_EQ(stored[0].text("acquisition_time"), "20261217090000");
    EXPECT_EQ(stored[0].text("imei"), "5A3C0F9D12E4B786") << "the build's device identifier";
    EXPECT_TRUE(devices::GlucoseReadingDao().kept().empty());
}

// The device identifier is one setting, the same whatever meter took the reading.
TEST_F(GlucoseMeasureTest, EveryReadingCarriesTheDeviceIdentifierOfTheSetting) {
    std::ofstream(dataDirectory.path() / "settings.json")
        << R"({"HOST_RELEASE": "127.0.0.1:)" << server->port() << R"(", "GLUCOSE_METER_IMEI": "00FF00FF00FF00FF"})";
    platform::Settings::shared().reload();
    for (const char* meterId : {"3C4A92F1-0B7E", "77D0-AA01"}) {
        SCOPED_TRACE(meterId);
        useMeter(meterWithResult(0x0064, meterId));
        openAt(9, 0);
        driver.wait(4);
        ASSERT_TRUE(waitFor([&] { return driver.isShowing("偏高"); })) << driver.screenText();
        driver.back();
    }
    auto stored = readings();
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& row : stored) EXPECT_EQ(row.text("imei"), "00FF00FF00FF00FF");
}

TEST_F(GlucoseMeasureTest, EachGradeHasItsTextAndPicture) {
    struct Case {
        std::uint16_t tenths;
        const char* grade;
        bool normal;
    };
    for (const Case& c :
         {Case{30, "偏低", false}, Case{50, "正常", true}, Case{100, "偏高", false}, Case{150, "很高", false}}) {
        useMeter(meterWithResult(c.tenths));
        openAt(20, 0);  // bedtime
        driver.wait(4);
        ASSERT_TRUE(waitFor([&] { return driver.isShowing(c.grade); })) << c.grade << driver.screenText();
        EXPECT_EQ(screen->imageTestResult->isHidden(), !c.normal);
        EXPECT_EQ(screen->imageTestResultAbnormal->isHidden(), c.normal);
        driver.back();
    }
}

TEST_F(GlucoseMeasureTest, AReplyWithoutAGradeShowsNone) {
    useMeter({});
    openAt(9, 0);
    screen->saveBloodGlucoseFinished("57", 0);
    driver.settle();
    EXPECT_FALSE(screen->labelResultStatus->isHidden());
    EXPECT_EQ(screen->labelResultStatus->text(), "");
    EXPECT_TRUE(screen->imageTestResult->isHidden());
    EXPECT_TRUE(screen->imageTestResultAbnormal->isHidden());
}

TEST_F(GlucoseMeasureTest, ARefusedReadingIsShownOnceAndNeverSentAgain) {
    // The sandbox refuses a patient of another store.
    platform::NSUserDefaults::standardUserDefaults().setString("30004", "memberCurrentPatientId");
    useMeter(meterWithResult(0x0064));
    openAt(9, 0);
    driver.wait(4);
    ASSERT_TRUE(waitFor([&] { return driver.isShowing("禁止访问"); })) << driver.screenText();
    EXPECT_TRUE(driver.isShowing("10.0")) << "the value stays, without a grade";
    EXPECT_TRUE(screen->labelResultStatus->isHidden());
    EXPECT_TRUE(devices::GlucoseReadingDao().kept().empty()) << "a refusal is not retried";
    driver.wait(3);
    driver.back();

    // Even once the server would take the patient, nothing is sent again and nothing shown.
    sandbox::SandboxDatabase(sandboxDirectory.path() / "sandbox.sqlite")
        .execute("UPDATE members SET branch_store_id = '1001' WHERE patient_id = '30004'");
    useMeter({});
    openAt(10, 0);
    ASSERT_TRUE(waitForReplies());
    EXPECT_FALSE(driver.isShowing("禁止访问"));
    EXPECT_TRUE(readings().empty());
}

TEST_F(GlucoseMeasureTest, AReadingThatCouldNotBeSentIsSentAgainOnTheNextOpening) {
    useMeter(meterWithResult(0x0064));
    openAt(9, 0);
    // The server is out of reach when the result comes.
    const int port = server->port();
    server.reset();
    driver.wait(4);
    ASSERT_TRUE(waitFor([&] { return driver.isShowing("网络错误"); })) << driver.screenText();
    EXPECT_TRUE(driver.isShowing("10.0")) << "the value stays, without a grade";
    EXPECT_TRUE(screen->labelResultStatus->isHidden());
    ASSERT_EQ(devices::GlucoseReadingDao().kept().size(), 1u);
    EXPECT_EQ(devices::GlucoseReadingDao().kept()[0].patientId, "30001");
    driver.back();

    // Opened again while still out of reach: still kept.
    useMeter({});
    openAt(9, 30);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(devices::GlucoseReadingDao().kept().size(), 1u);
    driver.back();

    // The server is back: the next opening sends the kept reading once, and
    // its reply shows no grade on the new screen.
    auto options = sandboxtest::sandboxOptions(sandboxDirectory.path());
    options.port = port;
    server = std::make_unique<sandbox::SandboxServer>(options);
    useMeter({});
    openAt(10, 0);
    ASSERT_TRUE(waitForReplies());
    ASSERT_EQ(readings().size(), 1u);
    EXPECT_EQ(readings()[0].text("patient_id"), "30001");
    EXPECT_EQ(readings()[0].text("acquisition_time"), "20261217090000");
    EXPECT_TRUE(devices::GlucoseReadingDao().kept().empty());
    EXPECT_TRUE(screen->labelResultStatus->isHidden());
    EXPECT_TRUE(driver.isShowing("请插入试纸"));
    driver.back();
    useMeter({});
    openAt(10, 5);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(readings().size(), 1u);
}

TEST_F(GlucoseMeasureTest, WithoutACurrentPatientNothingIsKeptOrSent) {
    platform::NSUserDefaults::standardUserDefaults().removeObjectForKey("memberCurrentPatientId");
    useMeter(meterWithResult(0x0064));
    openAt(9, 0);
    driver.wait(4);
    EXPECT_TRUE(driver.isShowing("10.0"));
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(devices::GlucoseReadingDao().kept().empty());
    EXPECT_TRUE(readings().empty());
}

// A result that came after the screen was left would be uploaded for
// whoever is the current member by then: the meter goes with the screen.
TEST_F(GlucoseMeasureTest, LeavingTheScreenLetsItsMeterGoSoNoReadingReachesAnotherMember) {
    MeterScript script = meterWithResult(0x0064);
    useMeter(script);
    openAt(9, 0);
    driver.wait(1.5);
    ASSERT_NE(meter->connectedPeripheral(), nullptr);
    std::weak_ptr<BloodGlucoseMeasureVC> weakScreen = screen;
    std::weak_ptr<devices::BGSincoreBLEEngine> weakDriver = screen->bgSincoreBLEEngine;
    screen.reset();
    driver.back();
    platform::NSUserDefaults::standardUserDefaults().setString("30002", "memberCurrentPatientId");
    driver.wait(5);
    EXPECT_FALSE(meter->isScanning());
    EXPECT_EQ(meter->connectedPeripheral(), nullptr);
    EXPECT_FALSE(meter->hasDelegate());
    EXPECT_TRUE(weakDriver.expired());
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(readings().empty());
    EXPECT_TRUE(devices::GlucoseReadingDao().kept().empty());

    // The meter's target slot keeps the screen until the next measuring screen's meter takes it.
    EXPECT_FALSE(weakScreen.expired());
    useMeter({});
    openAt(10, 0);
    EXPECT_TRUE(weakScreen.expired());
}

TEST_F(GlucoseMeasureTest, TwoResultsInOneVisitUploadTwiceWithTheFirstMealTime) {
    MeterScript script = meterWithResult(0x0050);
    script.wait(1).notify("3C4A92F1-0B7E", devices::meterPacket(0x04, 0x0064));
    useMeter(script);
    openAt(9, 0);
    driver.tap("睡前");
    driver.wait(3.5);
    ASSERT_TRUE(waitForReplies());
    driver.wait(1);
    ASSERT_TRUE(waitForReplies());
    auto stored = readings();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].integer("stage"), 4);
    EXPECT_EQ(stored[1].integer("stage"), 4);
    EXPECT_EQ(stored[1].integer("tenths"), 100);
    EXPECT_TRUE(driver.isShowing("10.0"));
}

}  // namespace

}  // namespace devicestest
