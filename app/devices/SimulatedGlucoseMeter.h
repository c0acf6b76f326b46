#pragma once
// A Bluetooth central with no radio behind it: it plays a script of timed
// events (power states, advertisements, notifications, lost links) and
// answers the driver's requests (connect, discovery, subscription) as the
// scripted peripherals would. Tests write scripts in code; the application
// reads the file named by the setting GLUCOSE_METER_SCRIPT (the bundle's
// "glucose-meter.script" by default). The script starts when the central
// gets its delegate, and each new central plays it from the start.
//
// The script file, one command a line ('#' starts a comment):
//   peripheral ID NAME SERVICES [fails]   NAME "-" for none; SERVICES "-" for
//                                         none, else SERVICE=CHAR+CHAR,...
//   wait SECONDS
//   power on|off|unknown|resetting|unsupported|unauthorized
//   advertise ID
//   notify ID [HEX]                       the bytes of one notification
//   disconnect ID

#include "app/devices/BLECentral.h"
#include "platform/foundation/MainLoop.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devices {

struct MeterScript {
    struct Peripheral {
        std::string identifier;
        std::optional<std::string> name;
        std::map<BLEUUID, std::vector<BLEUUID>> services;
        bool failsToConnect = false;
    };
    enum class Action { Power, Advertise, Notify, Disconnect };
    struct Step {
        double at = 0;
        Action action = Action::Power;
        std::string peripheral;
        BLEState state = BLEState::Unknown;
        BLEBytes value;
    };

    std::vector<Peripheral> peripherals;
    std::vector<Step> steps;
    double cursor = 0;  // the time of the next step

    // The meter as the application knows it: "Sinocare" with FFE0 and FFE1.
    MeterScript& meter(const std::string& identifier);
    MeterScript& peripheral(Peripheral peripheral);
    MeterScript& wait(double seconds);
    MeterScript& power(BLEState state);
    MeterScript& advertise(const std::string& identifier);
    MeterScript& notify(const std::string& identifier, BLEBytes value);
    MeterScript& disconnect(const std::string& identifier);

    // The script of a file's text; none, with the line's fault, when a line
    // cannot be read.
    static std::optional<MeterScript> parse(const std::string& text, std::string* error = nullptr);

private:
    MeterScript& add(Action action, const std::string& identifier, BLEState state, BLEBytes value);
};

// A packet of the meter: mark, command at byte 5, result at bytes 11 and 12.
BLEBytes meterPacket(std::uint8_t command, std::uint16_t result = 0);

class SimulatedGlucoseMeter : public BLECentral, public std::enable_shared_from_this<SimulatedGlucoseMeter> {
public:
    static std::shared_ptr<SimulatedGlucoseMeter> make(MeterScript script);
    // The script of the setting's file; an empty one (a meter that never
    // shows) with a warning when it cannot be read.
    static std::shared_ptr<SimulatedGlucoseMeter> fromSettings();
    static std::filesystem::path scriptPath();

    void setDelegate(std::weak_ptr<BLECentralDelegate> delegate) override;
    BLEState state() const override { return state_; }
    void scanForPeripherals(bool allowDuplicates) override;
    void stopScan() override;
    void connectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) override;
    void cancelPeripheralConnection(const std::shared_ptr<BLEPeripheral>& peripheral) override;
    void discoverServices(const std::shared_ptr<BLEPeripheral>& peripheral) override;
    void discoverCharacteristics(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID& service) override;
    void setNotifyValue(const std::shared_ptr<BLEPeripheral>& peripheral, bool enabled,
                        const BLEUUID& characteristic) override;

    // What tests look at.
    bool isScanning() const { return scanning_; }
    bool hasDelegate() const { return !delegate_.expired(); }
    const std::shared_ptr<BLEPeripheral>& connectedPeripheral() const { return connected_; }
    int connectRequests(const std::string& identifier) const;
    int cancelledConnections() const { return cancelled_; }

private:
    explicit SimulatedGlucoseMeter(MeterScript script);
    void start();
    void perform(const MeterScript::Step& step);
    void loseLink(const BLEError& error);
    const MeterScript::Peripheral* scripted(const std::shared_ptr<BLEPeripheral>& peripheral) const;
    // Runs the callback on the main loop while this central and its delegate live.
    void deliver(std::function<void(BLECentralDelegate&)> callback);

    MeterScript script_;
    std::map<std::string, std::shared_ptr<BLEPeripheral>> peripherals_;
    std::weak_ptr<BLECentralDelegate> delegate_;
    std::vector<platform::MainLoop::TimerHandle> timers_;
    BLEState state_ = BLEState::Unknown;
    bool started_ = false;
    bool scanning_ = false;
    std::shared_ptr<BLEPeripheral> connected_;
    bool subscribed_ = false;
    std::map<std::string, int> connectRequests_;
    int cancelled_ = 0;
};

}  // namespace devices
