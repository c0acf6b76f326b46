// The glucose meter driver over the simulated meter, on the main loop's
// virtual clock: the events, the connection rule, reconnection after a lost
// link, malformed packets of every kind, the one target every driver reports
// to, and the end of a driver.

#include "app/devices/BGSincoreBLEEngine.h"
#include "app/devices/SimulatedGlucoseMeter.h"
#include "platform/foundation/MainLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using devices::BGSincoreBLEEngine;
using devices::BLEBytes;
using devices::BLEState;
using devices::MeterScript;
using devices::SimulatedGlucoseMeter;
using Event = std::pair<std::string, std::string>;

// Keeps the reports in the order they arrive, so a test compares the whole list at once and an
// extra, missing or swapped event fails it.
class RecordingTarget : public devices::GlucoseMeterTarget {
public:
    void showResult(const std::string& event, const std::string& message) override {
        events.emplace_back(event, message);
    }
    std::vector<Event> events;
};

// For these four events the message repeats the event's name; only a result carries text of its
// own.
const Event kConnected{"didConnect", "didConnect"};
const Event kWaiting{"waitDropBlood", "waitDropBlood"};
const Event kDropped{"didDropBlood", "didDropBlood"};
const Event kLost{"connectLost", "connectLost"};
// The spelling of the event name is part of what the driver sends and is compared exactly, so it
// must stay as it is here.
Event result(const std::string& digits) { return {"resultComming", digits}; }

class GlucoseMeterDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loop is one object shared by the whole process, so its clock mode and its reset come
        // before a test schedules anything.
        loop.setVirtualClock(true);
        loop.reset();
    }
    void TearDown() override {
        // The maker is static and play() installs one that captures this fixture, so it must not
        // outlive the test.
        BGSincoreBLEEngine::resetCentralMaker();
        loop.reset();
    }

    // Starts a driver on the script and plays it to its end.
    void play(MeterScript script, double seconds = 60) {
        // The meter exists before the maker that returns it, and the maker is installed before the
        // driver scans.
        meter = SimulatedGlucoseMeter::make(std::move(script));
        // Captures the fixture and not the pointer, so a call returns whichever meter the latest
        // play() made.
        BGSincoreBLEEngine::setCentralMaker([this] { return meter; });
        driver = BGSincoreBLEEngine::make();
        driver->bleScan(target);
        // Only virtual time passes here. A shorter time than the script's leaves its later steps
        // pending, which lets a test step in halfway and then advance the loop itself.
        loop.advance(seconds);
    }
    // A meter that is on, advertises and is connected, then sends the values.
    static MeterScript connectedMeter(const std::vector<BLEBytes>& values) {
        MeterScript script;
        // Power comes on at second 0, the meter advertises at 1 and the first value follows at 2,
        // then one value each second. The wait after the advertisement leaves time to connect
        // before a value is sent.
        script.meter("M1").power(BLEState::PoweredOn).wait(1).advertise("M1").wait(1);
        for (const auto& value : values) script.notify("M1", value).wait(1);
        return script;
    }

    platform::MainLoop& loop = platform::MainLoop::shared();
    // New for each test but shared by the play() calls within one, so events add up across them
    // unless the test clears the list.
    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
    std::shared_ptr<SimulatedGlucoseMeter> meter;
    std::shared_ptr<BGSincoreBLEEngine> driver;
};

TEST_F(GlucoseMeterDriverTest, HexTextOfOneByte) {
    EXPECT_EQ(BGSincoreBLEEngine::toHexNSString(0), "00");
    EXPECT_EQ(BGSincoreBLEEngine::toHexNSString(10), "0A");
    EXPECT_EQ(BGSincoreBLEEngine::toHexNSString(255), "FF");
    // 256 tells limiting from masking: keeping only the low byte would give "00", while the
    // expected text is that of the largest byte.
    EXPECT_EQ(BGSincoreBLEEngine::toHexNSString(256), "FF");
    EXPECT_EQ(BGSincoreBLEEngine::toHexNSString(-1), "FF");
}

TEST_F(GlucoseMeterDriverTest, AMeasurementGivesTheEventsInOrder) {
    // Command 0x03 gives waitDropBlood, 0x0A gives didDropBlood and 0x04 gives the result. The
    // value is reported as four hex digits, so 0x0064 arrives as "0064" and not as 100.
    play(connectedMeter({devices::meterPacket(0x03), devices::meterPacket(0x0A), devices::meterPacket(0x04, 0x0064)}));
    EXPECT_EQ(target->events, (std::vector<Event>{kConnected, kWaiting, kDropped, result("0064")}));
    // The meter is let go after the result, but the link stays.
    EXPECT_EQ(driver->discoveredPeripheral(), nullptr);
    EXPECT_NE(meter->connectedPeripheral(), nullptr);
    EXPECT_FALSE(meter->isScanning());
}

TEST_F(GlucoseMeterDriverTest, TheShortestPacketsThatCarryTheirFields) {
    // The command is the byte at index 5, so six bytes are enough for 0x03. A result takes its
    // digits from the bytes at indexes 11 and 12, so it needs 13 bytes, and 0x0F, 0xFF give
    // "0FFF".
    play(connectedMeter({{0x53, 0x4E, 0, 0, 0, 0x03}, {0x53, 0x4E, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0x0F, 0xFF}}));
    EXPECT_EQ(target->events, (std::vector<Event>{kConnected, kWaiting, result("0FFF")}));
}

TEST_F(GlucoseMeterDriverTest, MalformedPacketsGiveNoEvent) {
    const std::vector<BLEBytes> malformed = {
        {},                                                   // empty
        {0x53},                                               // one byte
        {0x53, 0x4E},                                         // mark alone
        {0x53, 0x4E, 0, 0, 0},                                // no command byte
        {0x53, 0x4F, 0, 0, 0, 0x03},                          // wrong mark
        {0x54, 0x4E, 0, 0, 0, 0x0A},                          // wrong mark
        {0x53, 0x4E, 0, 0, 0, 0x05},                          // unknown command
        {0x53, 0x4E, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0x64},  // error flag
        {0x53, 0x4E, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0},        // result of 12 bytes
        {0x53, 0x4E, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0x00},     // result of 12 bytes
    };
    // The ten packets go out one per second from second 2 to second 11, well within the 60 seconds
    // played.
    play(connectedMeter(malformed));
    // The connection event shows that the link was up, so the silence after it is due to the
    // packets themselves.
    EXPECT_EQ(target->events, std::vector<Event>{kConnected});
    // The meter is still held: no result came.
    ASSERT_NE(driver->discoveredPeripheral(), nullptr);
    EXPECT_EQ(driver->discoveredPeripheral()->identifier, "M1");
}

TEST_F(GlucoseMeterDriverTest, OnlyTheMeterByItsExactNameIsConnected) {
    MeterScript script;
    // P2 offers the same service and characteristic as a real meter and differs only in the case
    // of its name, so matching by service or ignoring case would connect it. P3 has no name at
    // all, and M1 is known to the script but never advertises.
    script.peripheral({"P1", "Band", {{"180A", {"2A29"}}}, false})
        .peripheral({"P2", "sinocare", {{"FFE0", {"FFE1"}}}, false})
        .peripheral({"P3", std::nullopt, {}, false})
        .meter("M1")
        .power(BLEState::PoweredOn)
        .wait(1)
        .advertise("P1")
        .advertise("P2")
        .advertise("P3")
        .advertise("P3");
    play(script);
    EXPECT_TRUE(target->events.empty());
    EXPECT_EQ(meter->connectRequests("P2"), 0);
    EXPECT_TRUE(meter->isScanning());
    // The driver holds the peripheral it saw last, even one it does not connect to.
    EXPECT_EQ(driver->discoveredPeripheral()->identifier, "P3");
}

TEST_F(GlucoseMeterDriverTest, NothingHappensUntilPoweredOn) {
    MeterScript script;
    // The meter advertises once in each of two states other than PoweredOn, so a driver that
    // scanned in either would have asked to connect.
    script.meter("M1")
        .power(BLEState::PoweredOff)
        .wait(1)
        .advertise("M1")
        .power(BLEState::Unauthorized)
        .wait(1)
        .advertise("M1");
    play(script);
    EXPECT_TRUE(target->events.empty());
    EXPECT_FALSE(meter->isScanning());
    EXPECT_EQ(meter->connectRequests("M1"), 0);
}

TEST_F(GlucoseMeterDriverTest, AnotherPeripheralBetweenAdvertisementsAsksForTheMeterAgain) {
    MeterScript script;
    // The first M2 advertisement is held and asked for, the second finds it already held, P1 then
    // takes its place, and the last M2 counts as new. That makes two requests for three
    // advertisements.
    script.meter("M1")
        .peripheral({"P1", "Band", {}, false})
        .peripheral({"M2", "Sinocare", {{"FFE0", {"FFE1"}}}, true})
        .power(BLEState::PoweredOn)
        .wait(1)
        .advertise("M2")
        .advertise("M2")
        .advertise("P1")
        .advertise("M2");
    play(script);
    // M2 fails to connect each time it is asked; repeated advertisements of
    // the held peripheral ask nothing.
    EXPECT_EQ(meter->connectRequests("M2"), 2);
    // A failed connection is neither reported as connected nor as lost, and the scan goes on.
    EXPECT_TRUE(target->events.empty());
    EXPECT_TRUE(meter->isScanning());
}

TEST_F(GlucoseMeterDriverTest, ALostLinkIsReportedAndTheMeterReconnects) {
    MeterScript script;
    // The link drops at second 2 and the meter advertises again at 3. It is found only if the
    // driver lets go of the old peripheral and scans again by itself, since bleScan() is called
    // just once.
    script.meter("M1")
        .power(BLEState::PoweredOn)
        .wait(1)
        .advertise("M1")
        .wait(1)
        .disconnect("M1")
        .wait(1)
        .advertise("M1")
        .wait(1)
        .notify("M1", devices::meterPacket(0x04, 0xF064));
    play(script);
    EXPECT_EQ(target->events, (std::vector<Event>{kConnected, kLost, kConnected, result("F064")}));
    EXPECT_EQ(meter->connectRequests("M1"), 2);
}

TEST_F(GlucoseMeterDriverTest, PoweringOffWhileConnectedReportsTheLossAndAsksToScan) {
    MeterScript script;
    // Switching the power off gives a single connectLost. When the power returns, the driver must
    // start scanning again without another bleScan(), or the second advertisement would go unseen.
    script.meter("M1")
        .power(BLEState::PoweredOn)
        .wait(1)
        .advertise("M1")
        .wait(1)
        .power(BLEState::PoweredOff)
        .wait(1)
        .power(BLEState::PoweredOn)
        .wait(1)
        .advertise("M1");
    play(script);
    EXPECT_EQ(target->events, (std::vector<Event>{kConnected, kLost, kConnected}));
}

TEST_F(GlucoseMeterDriverTest, AMeterWithoutTheServiceOrCharacteristicSendsNothing) {
    // The cases are no service, the right characteristic under another service, and the right
    // service with another characteristic. Both identifiers have to match before a value gets
    // through.
    for (const auto& services :
         std::vector<std::map<std::string, std::vector<std::string>>>{{}, {{"180A", {"FFE1"}}}, {{"FFE0", {"FFE2"}}}}) {
        SCOPED_TRACE(services.size());
        // The target is the same for each play(), so events of the previous case would otherwise
        // be compared again.
        target->events.clear();
        MeterScript script;
        script.peripheral({"M1", "Sinocare", services, false})
            .power(BLEState::PoweredOn)
            .wait(1)
            .advertise("M1")
            .wait(1)
            .notify("M1", devices::meterPacket(0x04, 0x0064));
        play(script);
        // The connection is reported even though no usable characteristic follows.
        EXPECT_EQ(target->events, std::vector<Event>{kConnected});
    }
}

TEST_F(GlucoseMeterDriverTest, PacketsAfterAResultStillGiveEvents) {
    // The first result makes the driver let go of the peripheral, yet the link stays, so handling
    // a packet must not depend on a peripheral being held.
    play(connectedMeter(
        {devices::meterPacket(0x04, 0x0064), devices::meterPacket(0x03), devices::meterPacket(0x04, 0x0050)}));
    EXPECT_EQ(target->events, (std::vector<Event>{kConnected, result("0064"), kWaiting, result("0050")}));
}

TEST_F(GlucoseMeterDriverTest, ViewWillDisappearStopsOnlyTheScan) {
    // Half a second is after power on at 0 and before the advertisement at 1, so the driver is
    // still scanning.
    play(connectedMeter({}), 0.5);
    ASSERT_TRUE(meter->isScanning());
    driver->viewWillDisappear(true);
    EXPECT_FALSE(meter->isScanning());
    // The advertisement falls within these seconds and must find no scan.
    loop.advance(5);
    EXPECT_TRUE(target->events.empty()) << "the meter is no longer found";

    MeterScript script = connectedMeter({});
    // The value is sent at second 5. Playing stops at 2.5, when the meter is connected, and the
    // next 5 seconds reach past the value.
    script.wait(3).notify("M1", devices::meterPacket(0x04, 0x0064));
    play(script, 2.5);
    ASSERT_NE(meter->connectedPeripheral(), nullptr);
    driver->viewWillDisappear(false);
    loop.advance(5);
    EXPECT_NE(meter->connectedPeripheral(), nullptr) << "the link stays";
    EXPECT_EQ(target->events, (std::vector<Event>{kConnected, result("0064")}));
}

TEST_F(GlucoseMeterDriverTest, ReleasingADriverLetsItsCentralGo) {
    MeterScript script = connectedMeter({});
    // The value is due at second 7, after the driver is released at 2.5 and before the loop stops
    // at 12.5.
    script.wait(5).notify("M1", devices::meterPacket(0x04, 0x0064));
    play(script, 2.5);
    ASSERT_NE(meter->connectedPeripheral(), nullptr);
    // The fixture's pointer must be the last one that keeps the driver alive; a callback holding
    // the driver strongly would keep the link up and fail the checks below. The fixture still
    // holds the meter, so its state can be read afterwards.
    driver.reset();
    loop.advance(10);
    EXPECT_FALSE(meter->isScanning());
    EXPECT_EQ(meter->connectedPeripheral(), nullptr);
    EXPECT_FALSE(meter->hasDelegate());
    // Letting go of the driver reports no connectLost, and the later value reaches nobody.
    EXPECT_EQ(target->events, std::vector<Event>{kConnected});
}

// The target lives in one slot for every driver: each scan puts its own
// there, and keeps it until the next scan replaces it.
TEST_F(GlucoseMeterDriverTest, EveryDriverReportsToTheTargetOfTheLatestScan) {
    MeterScript script = connectedMeter({});
    script.wait(3).notify("M1", devices::meterPacket(0x04, 0x0064));
    play(script, 2.5);
    std::weak_ptr<RecordingTarget> first = target;
    // The weak pointer is taken first, because after this line only the slot can keep the target
    // alive.
    target.reset();
    EXPECT_FALSE(first.expired()) << "the slot keeps the target";

    auto second = std::make_shared<RecordingTarget>();
    auto other = BGSincoreBLEEngine::make();
    // The second driver gets a meter with an empty script, so whatever reaches the second target
    // must come from the first driver.
    BGSincoreBLEEngine::setCentralMaker([] { return SimulatedGlucoseMeter::make({}); });
    other->bleScan(second);
    EXPECT_TRUE(first.expired()) << "the next scan let it go";
    loop.advance(5);
    // The connection was reported at second 1 to the first target, so only the value sent at
    // second 5 appears here.
    EXPECT_EQ(second->events, std::vector<Event>{result("0064")}) << "the first driver's result";
}

TEST(MeterScriptTest, ReadsAScriptFile) {
    std::string error;
    // A plus sign joins the characteristics of one service and a comma separates services, so 180A
    // is a service with none. A dash means no name or no services.
    auto script = MeterScript::parse(
        "# a meter\n"
        "peripheral M1 Sinocare FFE0=FFE1+FFE2,180A fails\n"
        "peripheral P1 - -\n"
        "power on\n"
        "wait 1.5\n"
        "advertise M1\n"
        "notify M1 534e\n"
        "notify M1\n"
        "disconnect M1\n",
        &error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->peripherals.size(), 2u);
    EXPECT_EQ(script->peripherals[0].services.at("FFE0"), (std::vector<std::string>{"FFE1", "FFE2"}));
    EXPECT_TRUE(script->peripherals[0].services.at("180A").empty());
    EXPECT_TRUE(script->peripherals[0].failsToConnect);
    EXPECT_EQ(script->peripherals[1].name, std::nullopt);
    // A wait is no step of its own: it moves the time of the steps after it, so the advertisement
    // is at 1.5. The five steps are power, advertise, two notifies and disconnect.
    ASSERT_EQ(script->steps.size(), 5u);
    EXPECT_EQ(script->steps[1].at, 1.5);
    EXPECT_EQ(script->steps[2].value, (BLEBytes{0x53, 0x4E}));
    // A notify without hex text is a valid empty packet, not an error.
    EXPECT_TRUE(script->steps[3].value.empty());

    // In turn: an unknown state, a negative wait, an odd number of hex digits, letters that are
    // not hex, an unknown word and a peripheral without its services. The error repeats the
    // offending line after its number.
    for (const char* bad : {"power sideways", "wait -1", "notify M1 5", "notify M1 zz", "jump", "peripheral M1 x"}) {
        EXPECT_FALSE(MeterScript::parse(bad, &error)) << bad;
        EXPECT_EQ(error, std::string("line 1: ") + bad);
    }
}

}  // namespace
