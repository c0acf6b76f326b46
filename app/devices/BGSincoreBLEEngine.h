#pragma once
// The Bluetooth Low Energy central that takes a blood-glucose reading from
// the "Sinocare" meter: it scans, connects to the meter by its advertised
// name, subscribes to characteristic FFE1 of service FFE0, decodes each
// notification as one packet marked 0x53 0x4E, and reports text events to its
// target through showResult(event, message):
//
//   "didConnect", "waitDropBlood" (command 0x03), "didDropBlood" (0x0A),
//   "resultComming" with bytes 11 and 12 as four hexadecimal digits (0x04),
//   "connectLost".
//
// Every driver reports to the object of one process-wide slot, which each
// bleScan fills and which keeps that object until the next bleScan replaces
// it. Releasing a driver releases its central: the scan stops, the
// connection is cancelled and the central reports no more. Main thread only.

#include "app/devices/BLECentral.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace devices {

class GlucoseMeterTarget {
public:
    virtual ~GlucoseMeterTarget() = default;
    virtual void showResult(const std::string& event, const std::string& message) = 0;
};

class BGSincoreBLEEngine : public BLECentralDelegate, public std::enable_shared_from_this<BGSincoreBLEEngine> {
public:
    using CentralMaker = std::function<std::shared_ptr<BLECentral>()>;

    static constexpr const char* kMeterName = "Sinocare";
    static constexpr const char* kServiceUUID = "FFE0";
    static constexpr const char* kCharacteristicUUID = "FFE1";

    // How every driver makes its central: the simulated meter of the
    // application's script by default; tests put their own.
    static void setCentralMaker(CentralMaker maker);
    static void resetCentralMaker();

    static std::shared_ptr<BGSincoreBLEEngine> make();
    ~BGSincoreBLEEngine() override;

    // A new central, an empty buffer, the target in the process-wide slot;
    // scanning starts once the central reports it is powered on.
    void bleScan(std::shared_ptr<GlucoseMeterTarget> target);
    void scan();
    // Cancels the connection to the held peripheral.
    void cleanup();
    // Stops scanning (the flag is not looked at).
    void viewWillDisappear(bool animated);

    const std::shared_ptr<BLEPeripheral>& discoveredPeripheral() const { return discoveredPeripheral_; }
    const std::shared_ptr<BLECentral>& centralManager() const { return centralManager_; }

    // Two upper-case hexadecimal digits; "FF" outside 0 to 255.
    static std::string toHexNSString(std::int64_t value);

    void centralManagerDidUpdateState(BLEState state) override;
    void didDiscoverPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) override;
    void didConnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) override;
    void didFailToConnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral,
                                    const std::string& error) override;
    void didDisconnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEError& error) override;
    void didDiscoverServices(const std::shared_ptr<BLEPeripheral>& peripheral, const std::vector<BLEUUID>& services,
                             const BLEError& error) override;
    void didDiscoverCharacteristics(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID& service,
                                    const std::vector<BLEUUID>& characteristics, const BLEError& error) override;
    void didUpdateNotificationState(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID& characteristic,
                                    const BLEError& error) override;
    void didUpdateValue(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID& characteristic,
                        const BLEBytes& value, const BLEError& error) override;

private:
    BGSincoreBLEEngine() = default;
    void report(const std::string& event, const std::string& message);
    void decode(const BLEBytes& value);
    // Lets the central go: its scan and connection end with it.
    void releaseCentral();

    std::shared_ptr<BLECentral> centralManager_;
    BLEBytes data_;
    std::shared_ptr<BLEPeripheral> discoveredPeripheral_;
    std::shared_ptr<BLEPeripheral> connectedPeripheral_;
};

}  // namespace devices
