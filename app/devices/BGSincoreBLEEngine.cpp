/*
 * Runs the Bluetooth link to a glucose meter as a chain of callbacks: power-on starts the scan, a
 * peripheral with the meter's name is connected, its service and characteristic are looked up, and
 * notifications are then decoded into named events. bleScan has to come first, since it makes the
 * central that the later steps use. Events go to one receiver kept in a slot shared by all
 * engines, so the latest bleScan decides who hears them. A lost connection starts the scan again;
 * releaseCentral ends the chain.
 */
#include "app/devices/BGSincoreBLEEngine.h"

#include "app/devices/SimulatedGlucoseMeter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"

namespace devices {

namespace {

BGSincoreBLEEngine::CentralMaker& centralMakerSlot() {
    static BGSincoreBLEEngine::CentralMaker maker;
    return maker;
}

// Holds the receiver strongly: it lives at least until the next bleScan puts another one, or null,
// in its place.
std::shared_ptr<GlucoseMeterTarget>& targetSlot() {
    static std::shared_ptr<GlucoseMeterTarget> target;
    return target;
}

std::string describe(const std::shared_ptr<BLEPeripheral>& peripheral) {
    return peripheral->identifier + " (" + peripheral->name.value_or("no name") + ")";
}

constexpr std::size_t kCommandByte = 5;
constexpr std::size_t kResultByte = 11;

// Two upper-case hexadecimal digits per byte, in byte order.
std::string hexOf(const BLEBytes& value) {
    std::string hex;
    for (std::uint8_t byte : value) hex += BGSincoreBLEEngine::toHexNSString(byte);
    return hex;
}

// A byte buffer as the platform describes its data: "<534e0000 0003>".
std::string dataDescription(const BLEBytes& value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "<";
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0 && i % 4 == 0) text += ' ';
        text += kDigits[value[i] / 16];
        text += kDigits[value[i] % 16];
    }
    return text + ">";
}

}  // namespace

void BGSincoreBLEEngine::setCentralMaker(CentralMaker maker) { centralMakerSlot() = std::move(maker); }

void BGSincoreBLEEngine::resetCentralMaker() { centralMakerSlot() = nullptr; }

std::shared_ptr<BGSincoreBLEEngine> BGSincoreBLEEngine::make() {
    return std::shared_ptr<BGSincoreBLEEngine>(new BGSincoreBLEEngine());
}

BGSincoreBLEEngine::~BGSincoreBLEEngine() { releaseCentral(); }

void BGSincoreBLEEngine::bleScan(std::shared_ptr<GlucoseMeterTarget> target) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The old central is detached and disconnected first, so its callbacks cannot mix with those
    // of the new one.
    releaseCentral();
    const auto& maker = centralMakerSlot();
    centralManager_ = maker ? maker() : SimulatedGlucoseMeter::fromSettings();
    centralManager_->setDelegate(weak_from_this());
    data_.clear();
    targetSlot() = std::move(target);
}

void BGSincoreBLEEngine::scan() {
    if (!centralManager_) return;
    centralManager_->scanForPeripherals(true);
    platform::Log::debug("Scanning started");
}

// Only asks for the disconnect; the peripheral pointers stay as they are.
void BGSincoreBLEEngine::cleanup() {
    if (centralManager_ && discoveredPeripheral_) centralManager_->cancelPeripheralConnection(discoveredPeripheral_);
}

void BGSincoreBLEEngine::viewWillDisappear(bool) {
    if (!centralManager_) return;
    centralManager_->stopScan();
    platform::Log::debug("Scanning stopped");
}

void BGSincoreBLEEngine::releaseCentral() {
    if (!centralManager_) return;
    // The member is emptied before the central is touched, and the delegate is detached before the
    // cancels, so a callback during the teardown cannot start a new scan: scan returns when there
    // is no central.
    auto central = std::move(centralManager_);
    centralManager_.reset();
    central->setDelegate({});
    central->stopScan();
    if (discoveredPeripheral_) central->cancelPeripheralConnection(discoveredPeripheral_);
    // A decoded result clears discoveredPeripheral_ while the connection lasts, so the connected
    // one needs its own cancel; the comparison avoids cancelling the same peripheral twice.
    if (connectedPeripheral_ && connectedPeripheral_ != discoveredPeripheral_)
        central->cancelPeripheralConnection(connectedPeripheral_);
    discoveredPeripheral_.reset();
    connectedPeripheral_.reset();
}

std::string BGSincoreBLEEngine::toHexNSString(std::int64_t value) {
    // Values outside one byte give "FF", the same text as 255. Within the range, 10 gives "0A" and
    // 83 gives "53" (83 / 16 = 5, 83 % 16 = 3).
    if (value < 0 || value > 255) return "FF";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value / 16], kDigits[value % 16]};
}

// The local shared pointer keeps the receiver alive until showResult returns, even if the slot is
// filled anew meanwhile. With an empty slot the event is dropped.
void BGSincoreBLEEngine::report(const std::string& event, const std::string& message) {
    // The slot's object may replace itself while it handles the event.
    if (auto target = targetSlot()) target->showResult(event, message);
}

void BGSincoreBLEEngine::centralManagerDidUpdateState(BLEState state) {
    if (state == BLEState::PoweredOn) scan();
}

void BGSincoreBLEEngine::didDiscoverPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) {
    // Compared by pointer: a repeated sighting of the remembered peripheral must not ask for a
    // second connection.
    if (peripheral == discoveredPeripheral_) return;
    discoveredPeripheral_ = peripheral;
    platform::Log::debug("Connecting to peripheral " + describe(peripheral));
    // The name is optional, and a missing one never equals the meter's name, so unnamed
    // peripherals are remembered but not connected.
    if (peripheral->name == std::string(kMeterName)) {
        platform::Log::debug("Sinocare found");
        centralManager_->connectPeripheral(peripheral);
    }
}

void BGSincoreBLEEngine::didConnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) {
    centralManager_->stopScan();
    platform::Log::debug("Scanning stopped");
    data_.clear();
    connectedPeripheral_ = peripheral;
    centralManager_->discoverServices(peripheral);
    report("didConnect", "didConnect");
}

void BGSincoreBLEEngine::didFailToConnectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral,
                                                    const std::string& error) {
    platform::Log::debug("Failed to connect to " + describe(peripheral) + ". (" + error + ")");
    cleanup();
}

void BGSincoreBLEEngine::didDisconnectPeripheral(const std::shared_ptr<BLEPeripheral>&, const BLEError&) {
    platform::Log::debug("Peripheral Disconnected");
    // Both pointers are cleared before the scan, or didDiscoverPeripheral would take the returning
    // meter for the remembered one and skip it.
    discoveredPeripheral_.reset();
    connectedPeripheral_.reset();
    report("connectLost", "connectLost");
    scan();
}

void BGSincoreBLEEngine::didDiscoverServices(const std::shared_ptr<BLEPeripheral>& peripheral,
                                             const std::vector<BLEUUID>& services, const BLEError& error) {
    if (error) {
        platform::Log::debug("Error discovering services: " + *error);
        cleanup();
        return;
    }
    std::string list;
    for (const auto& service : services) list += (list.empty() ? "" : ", ") + service;
    platform::Log::debug("discovering services: (" + list + ")");
    for (const auto& service : services) {
        platform::Log::debug("service UUID = " + service);
        if (service != kServiceUUID) continue;
        platform::Log::debug("found service FFE0");
        centralManager_->discoverCharacteristics(peripheral, service);
    }
}

void BGSincoreBLEEngine::didDiscoverCharacteristics(const std::shared_ptr<BLEPeripheral>& peripheral, const BLEUUID&,
                                                    const std::vector<BLEUUID>& characteristics,
                                                    const BLEError& error) {
    if (error) {
        platform::Log::debug("Error discovering characteristics: " + *error);
        cleanup();
        return;
    }
    for (const auto& characteristic : characteristics) {
        platform::Log::debug("characteristic found UUID = " + characteristic);
        if (characteristic != kCharacteristicUUID) continue;
        platform::Log::debug("characteristic FFE1 found");
        centralManager_->setNotifyValue(peripheral, true, characteristic);
    }
}

void BGSincoreBLEEngine::didUpdateNotificationState(const std::shared_ptr<BLEPeripheral>&, const BLEUUID&,
                                                    const BLEError& error) {
    if (error) platform::Log::debug("Error changing notification state: " + *error);
}

void BGSincoreBLEEngine::didUpdateValue(const std::shared_ptr<BLEPeripheral>&, const BLEUUID&, const BLEBytes& value,
                                        const BLEError& error) {
    if (error) {
        platform::Log::debug("Error discovering characteristics: " + *error);
        return;
    }
    platform::Log::debug("Received NSData: " + dataDescription(value));
    data_.insert(data_.end(), value.begin(), value.end());
    // Only this notification's bytes are decoded, so a packet is not pieced together from several;
    // data_ merely collects what came since the connection.
    decode(value);
}

// One notification is one packet: mark 0x53 0x4E, command at byte 5, the
// result at bytes 11 and 12. Every field is read only when the value holds it.
void BGSincoreBLEEngine::decode(const BLEBytes& value) {
    platform::Log::debug("str = " + hexOf(value));
    // The size test comes first, so an empty or one-byte value is never indexed.
    if (value.size() < 2 || value[0] != 0x53 || value[1] != 0x4E) return;
    if (value.size() <= kCommandByte) return;
    // The byte is compared as two-digit text, so 10 matches "0A"; a command other than the three
    // below is ignored.
    const std::string command = toHexNSString(value[kCommandByte]);
    platform::Log::debug("cmdStr = " + command);
    if (command == "0A") {
        report("didDropBlood", "didDropBlood");
    } else if (command == "03") {
        report("waitDropBlood", "waitDropBlood");
    } else if (command == "04") {
        // Byte 12 must exist, so at least 13 bytes are needed; a shorter result packet ends
        // without an event.
        if (value.size() <= kResultByte + 1) return;
        discoveredPeripheral_.reset();
        // The result goes out as four hexadecimal digits in packet order, not as a number: bytes
        // 0x01 and 0x2C give "012C".
        report("resultComming", toHexNSString(value[kResultByte]) + toHexNSString(value[kResultByte + 1]));
    }
}

}  // namespace devices
