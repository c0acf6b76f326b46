#pragma once
// The central role of Bluetooth Low Energy as the glucose meter driver uses
// it: the operations it asks of the radio and the callbacks the radio answers
// with, all on the main loop. SimulatedGlucoseMeter plays one; a phone's
// Bluetooth stack would be another.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devices {

// The central's power state, with the platform's numbering.
enum class BLEState { Unknown = 0, Resetting = 1, Unsupported = 2, Unauthorized = 3, PoweredOff = 4, PoweredOn = 5 };

// One peripheral as the central reports it; the same object for every report
// of the same peripheral.
struct BLEPeripheral {
    std::string identifier;           // the radio's own identifier of the peripheral
    std::optional<std::string> name;  // the advertised name
};

// A service or characteristic is named by its 16-bit UUID in upper-case
// hexadecimal ("FFE0").
using BLEUUID = std::string;
using BLEBytes = std::vector<std::uint8_t>;
// An error's description; none when the operation succeeded.
using BLEError = std::optional<std::string>;

class BLECentralDelegate {
public:
    virtual ~BLECentralDelegate() = default;
    virtual void centralManagerDidUpdateState(BLEState state) = 0;
    virtual void didDiscoverPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) = 0;
    virtual void didConnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) = 0;
    virtual void didFailToConnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral,
                                            const std::string& error) = 0;
    virtual void didDisconnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEError& error) = 0;
    virtual void didDiscoverServices(const std::shared_ptr<BLEPeripheral>& peripheral,
                                     const std::vector<BLEUUID>& services, const BLEError& error) = 0;
    virtual void didDiscoverCharacteristics(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID& service,
                                            const std::vector<BLEUUID>& characteristics, const BLEError& error) = 0;
    virtual void didUpdateNotificationState(const std::shared_ptr<BLEPeripheral>& peripheral,
                                            const BLEUUID& characteristic, const BLEError& error) = 0;
    virtual void didUpdateValue(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID& characteristic,
                                const BLEBytes& value, const BLEError& error) = 0;
};

class BLECentral {
public:
    virtual ~BLECentral() = default;

    // The delegate is held weakly; callbacks stop when it is gone or replaced.
    virtual void setDelegate(std::weak_ptr<BLECentralDelegate> delegate) = 0;
    virtual BLEState state() const = 0;
    // Scans for every peripheral; with duplicates, every advertisement is reported.
    virtual void scanForPeripherals(bool allowDuplicates) = 0;
    virtual void stopScan() = 0;
    virtual void connectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) = 0;
    virtual void cancelPeripheralConnection(const std::shared_ptr<BLEPeripheral>& peripheral) = 0;
    virtual void discoverServices(const std::shared_ptr<BLEPeripheral>& peripheral) = 0;
    virtual void discoverCharacteristics(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID& service) = 0;
    virtual void setNotifyValue(const std::shared_ptr<BLEPeripheral>& peripheral, bool enabled,
                                const BLEUUID& characteristic) = 0;
};

}  // namespace devices
