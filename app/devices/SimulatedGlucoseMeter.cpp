/*
 * Parses a meter script into peripherals and timed steps and plays them to a central's delegate.
 * parse() feeds each line to the same builder methods that code can call directly, and these stamp
 * every step with the running cursor. The first live delegate starts one main-loop timer per step,
 * and perform() applies each step to the power, scan and link state. Requests from the driver
 * check that same state and answer through deliver(), on a later turn of the loop.
 */
#include "app/devices/SimulatedGlucoseMeter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace devices {

namespace {

const std::map<std::string, BLEState>& powerStates() {
    static const std::map<std::string, BLEState> states = {
        {"unknown", BLEState::Unknown},         {"resetting", BLEState::Resetting},
        {"unsupported", BLEState::Unsupported}, {"unauthorized", BLEState::Unauthorized},
        {"off", BLEState::PoweredOff},          {"on", BLEState::PoweredOn},
    };
    return states;
}

// Empty parts are dropped, so "A,,B" gives A and B, and an empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Two digits make one byte, so "534E" gives 0x53 and 0x4E; an odd length or any other character
// gives nothing.
std::optional<BLEBytes> parseHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    BLEBytes bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const std::string pair = hex.substr(i, 2);
        // The digits are checked first because std::stoi would accept a pair such as "+5" and
        // throw on "zz".
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(pair, nullptr, 16)));
    }
    return bytes;
}

// For example "FFE0=FFE1+FFE2,180A" gives FFE0 with two characteristics and 180A with none. A
// service with nothing before its "=" makes the whole text unreadable.
std::optional<std::map<BLEUUID, std::vector<BLEUUID>>> parseServices(const std::string& text) {
    std::map<BLEUUID, std::vector<BLEUUID>> services;
    if (text == "-") return services;
    for (const auto& service : split(text, ',')) {
        const auto equals = service.find('=');
        if (equals == 0) return std::nullopt;
        auto& characteristics = services[service.substr(0, equals)];
        if (equals != std::string::npos) characteristics = split(service.substr(equals + 1), '+');
    }
    return services;
}

// One line of a script file into the script; false when it cannot be read.
bool parseLine(const std::string& line, MeterScript& script) {
    std::istringstream in(line);
    std::string command;
    // Blank lines and comments succeed without adding anything. Only a "#" at the start of the
    // first word marks a comment; further on it counts as a word of the command.
    if (!(in >> command) || command.starts_with('#')) return true;
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    // Word counts are exact in these branches, so a missing or extra word falls through to the
    // final false.
    if (command == "peripheral" && (words.size() == 3 || (words.size() == 4 && words[3] == "fails"))) {
        auto services = parseServices(words[2]);
        if (!services) return false;
        script.peripheral(
            {words[0], words[1] == "-" ? std::nullopt : std::optional(words[1]), *services, words.size() == 4});
        return true;
    }
    if (command == "wait" && words.size() == 1) {
        char* end = nullptr;
        const double seconds = std::strtod(words[0].c_str(), &end);
        // Trailing text as in "1.5s", "inf" and "nan" are refused, and so are negative times,
        // which keeps the steps of a file in time order.
        if (*end != '\0' || !std::isfinite(seconds) || seconds < 0) return false;
        script.wait(seconds);
        return true;
    }
    if (command == "power" && words.size() == 1) {
        auto state = powerStates().find(words[0]);
        if (state == powerStates().end()) return false;
        script.power(state->second);
        return true;
    }
    if (command == "advertise" && words.size() == 1) {
        // The identifier is not checked against the declared peripherals; perform() ignores a step
        // whose peripheral it does not find.
        script.advertise(words[0]);
        return true;
    }
    if (command == "disconnect" && words.size() == 1) {
        script.disconnect(words[0]);
        return true;
    }
    if (command == "notify" && (words.size() == 1 || words.size() == 2)) {
        // Without HEX the notification carries no bytes, which differs from HEX that cannot be
        // read.
        auto bytes = words.size() == 2 ? parseHex(words[1]) : BLEBytes{};
        if (!bytes) return false;
        script.notify(words[0], *bytes);
        return true;
    }
    return false;
}

}  // namespace

MeterScript& MeterScript::meter(const std::string& identifier) {
    return peripheral({identifier, "Sinocare", {{"FFE0", {"FFE1"}}}, false});
}

MeterScript& MeterScript::peripheral(Peripheral peripheral) {
    peripherals.push_back(std::move(peripheral));
    return *this;
}

// Waits add up: wait 1, advertise, wait 0.5, notify puts the two steps at 1 and 1.5 seconds. Steps
// with no wait between them share one time.
MeterScript& MeterScript::wait(double seconds) {
    cursor += seconds;
    return *this;
}

// Stores the step at the current cursor. Callers pass neutral values for the fields their action
// does not use.
MeterScript& MeterScript::add(Action action, const std::string& identifier, BLEState state, BLEBytes value) {
    steps.push_back({cursor, action, identifier, state, std::move(value)});
    return *this;
}

MeterScript& MeterScript::power(BLEState state) { return add(Action::Power, {}, state, {}); }

MeterScript& MeterScript::advertise(const std::string& identifier) {
    return add(Action::Advertise, identifier, BLEState::Unknown, {});
}

MeterScript& MeterScript::notify(const std::string& identifier, BLEBytes value) {
    return add(Action::Notify, identifier, BLEState::Unknown, std::move(value));
}

MeterScript& MeterScript::disconnect(const std::string& identifier) {
    return add(Action::Disconnect, identifier, BLEState::Unknown, {});
}

// Stops at the first unreadable line and discards what was read before it. Blank and comment lines
// are counted too, so the number in the error matches the file.
std::optional<MeterScript> MeterScript::parse(const std::string& text, std::string* error) {
    MeterScript script;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (parseLine(line, script)) continue;
        if (error) *error = "line " + std::to_string(number) + ": " + line;
        return std::nullopt;
    }
    return script;
}

// Builds 16 bytes, zero where nothing is set. The result goes high byte first: 300 is 0x012C, so
// byte 11 is 0x01 and byte 12 is 0x2C.
BLEBytes meterPacket(std::uint8_t command, std::uint16_t result) {
    BLEBytes packet(16, 0);
    packet[0] = 0x53;
    packet[1] = 0x4E;
    packet[5] = command;
    packet[11] = static_cast<std::uint8_t>(result >> 8);
    packet[12] = static_cast<std::uint8_t>(result & 0xFF);
    return packet;
}

std::shared_ptr<SimulatedGlucoseMeter> SimulatedGlucoseMeter::make(MeterScript script) {
    // The central has to be owned by a shared_ptr, because its timers and deliveries reach it
    // through weak_from_this().
    return std::shared_ptr<SimulatedGlucoseMeter>(new SimulatedGlucoseMeter(std::move(script)));
}

std::filesystem::path SimulatedGlucoseMeter::scriptPath() {
    const std::string setting = platform::Settings::shared().string("GLUCOSE_METER_SCRIPT", "");
    if (setting.empty()) return platform::Paths::resourceDirectory() / "glucose-meter.script";
    return setting;
}

std::shared_ptr<SimulatedGlucoseMeter> SimulatedGlucoseMeter::fromSettings() {
    const auto path = scriptPath();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // This text stands when the file does not open; parse() replaces it with the faulty line, so
    // one warning serves both cases.
    std::string error = "cannot be read";
    auto script = in ? MeterScript::parse(text.str(), &error) : std::nullopt;
    if (!script) {
        platform::Log::warning("glucose meter script " + path.string() + ": " + error);
        return make({});
    }
    return make(std::move(*script));
}

// Makes one object per identifier up front. Later checks compare pointers with connected_, so the
// driver must hand back the object it was given on discovery.
SimulatedGlucoseMeter::SimulatedGlucoseMeter(MeterScript script) : script_(std::move(script)) {
    for (const auto& peripheral : script_.peripherals)
        peripherals_[peripheral.identifier] =
            std::make_shared<BLEPeripheral>(BLEPeripheral{peripheral.identifier, peripheral.name});
}

// A live delegate given while the script runs takes over the steps still to come. An expired or
// empty one cancels them for good: started_ stays true, so a later delegate does not restart the
// script.
void SimulatedGlucoseMeter::setDelegate(std::weak_ptr<BLECentralDelegate> delegate) {
    delegate_ = std::move(delegate);
    if (delegate_.expired()) {
        for (auto& timer : timers_) timer.invalidate();
        timers_.clear();
        return;
    }
    if (!started_) start();
}

void SimulatedGlucoseMeter::start() {
    started_ = true;
    for (const auto& step : script_.steps) {
        // The weak pointer keeps a waiting timer from holding the central alive, and the step is
        // copied into the timer.
        timers_.push_back(platform::MainLoop::shared().postAfter(step.at, [weak = weak_from_this(), step] {
            if (auto self = weak.lock()) self->perform(step);
        }));
    }
}

// Posting lets the driver's request return before its answer arrives. The delegate is looked up
// when the callback runs, so the answer goes to whoever is set by then.
void SimulatedGlucoseMeter::deliver(std::function<void(BLECentralDelegate&)> callback) {
    platform::MainLoop::shared().post([weak = weak_from_this(), callback = std::move(callback)] {
        auto self = weak.lock();
        if (!self) return;
        if (auto delegate = self->delegate_.lock()) callback(*delegate);
    });
}

// Plays one step against the state of the moment; a step that does not fit it is dropped, not put
// off.
void SimulatedGlucoseMeter::perform(const MeterScript::Step& step) {
    auto delegate = delegate_.lock();
    if (!delegate) return;
    auto found = peripherals_.find(step.peripheral);
    std::shared_ptr<BLEPeripheral> peripheral = found == peripherals_.end() ? nullptr : found->second;
    switch (step.action) {
    case MeterScript::Action::Power:
        state_ = step.state;
        if (state_ != BLEState::PoweredOn) {
            // Any state but on ends the scan and the link, and the driver must scan again once
            // power returns.
            scanning_ = false;
            if (connected_) loseLink("Bluetooth is powered off");
        }
        delegate->centralManagerDidUpdateState(state_);
        break;
    case MeterScript::Action::Advertise:
        // A peripheral is discovered only while the driver scans, so an advertisement before
        // scanning starts is missed.
        if (peripheral && scanning_ && state_ == BLEState::PoweredOn) delegate->didDiscoverPeripheral(peripheral);
        break;
    case MeterScript::Action::Notify:
        // The bytes arrive only over the current link and after a subscription.
        if (peripheral && peripheral == connected_ && subscribed_)
            delegate->didUpdateValue(peripheral, "FFE1", step.value, std::nullopt);
        break;
    case MeterScript::Action::Disconnect:
        if (peripheral && peripheral == connected_) loseLink("The connection has timed out");
        break;
    }
}

void SimulatedGlucoseMeter::loseLink(const BLEError& error) {
    // The link state is cleared before the delegate hears of the loss, so it can connect again
    // from within that callback.
    auto peripheral = std::move(connected_);
    connected_.reset();
    subscribed_ = false;
    deliver([peripheral, error](BLECentralDelegate& delegate) { delegate.didDisconnectPeripheral(peripheral, error); });
}

// Finds the script entry by identifier, null for a null or unknown peripheral. The pointer refers
// into script_, so script_.peripherals must not change while it is in use.
const MeterScript::Peripheral* SimulatedGlucoseMeter::scripted(const std::shared_ptr<BLEPeripheral>& peripheral) const {
    for (const auto& entry : script_.peripherals)
        if (peripheral && entry.identifier == peripheral->identifier) return &entry;
    return nullptr;
}

void SimulatedGlucoseMeter::scanForPeripherals(bool) {
    // A request made while power is not on is not remembered. The duplicates flag has no effect:
    // each advertise step met while scanning is reported.
    if (state_ == BLEState::PoweredOn) scanning_ = true;
}

void SimulatedGlucoseMeter::stopScan() { scanning_ = false; }

int SimulatedGlucoseMeter::connectRequests(const std::string& identifier) const {
    auto found = connectRequests_.find(identifier);
    return found == connectRequests_.end() ? 0 : found->second;
}

void SimulatedGlucoseMeter::connectPeripheral(const std::shared_ptr<BLEPeripheral>& peripheral) {
    const auto* entry = scripted(peripheral);
    if (!entry || state_ != BLEState::PoweredOn) return;
    // Counted before the outcome is known, so failing attempts and those made while another link
    // is up count too; unknown peripherals and attempts without power do not.
    ++connectRequests_[peripheral->identifier];
    if (entry->failsToConnect) {
        deliver([peripheral](BLECentralDelegate& delegate) {
            delegate.didFailToConnectPeripheral(peripheral, "Connection failed");
        });
        return;
    }
    // Only one link exists at a time; a further request gets no answer.
    if (connected_) return;
    connected_ = peripheral;
    deliver([peripheral](BLECentralDelegate& delegate) { delegate.didConnectPeripheral(peripheral); });
}

void SimulatedGlucoseMeter::cancelPeripheralConnection(const std::shared_ptr<BLEPeripheral>& peripheral) {
    // Counts every call, even one for a peripheral that is not connected.
    ++cancelled_;
    if (peripheral != connected_) return;
    // No error tells the delegate that the link ended on request and was not lost.
    loseLink(std::nullopt);
}

void SimulatedGlucoseMeter::discoverServices(const std::shared_ptr<BLEPeripheral>& peripheral) {
    const auto* entry = scripted(peripheral);
    if (!entry || peripheral != connected_) return;
    std::vector<BLEUUID> services;
    // The services come in the map's key order, not in the order the script lists them.
    for (const auto& [service, characteristics] : entry->services) services.push_back(service);
    deliver([peripheral, services](BLECentralDelegate& delegate) {
        delegate.didDiscoverServices(peripheral, services, std::nullopt);
    });
}

void SimulatedGlucoseMeter::discoverCharacteristics(const std::shared_ptr<BLEPeripheral>& peripheral,
                                                    const BLEUUID& service) {
    const auto* entry = scripted(peripheral);
    if (!entry || peripheral != connected_) return;
    auto found = entry->services.find(service);
    // An unknown service gets no answer at all, unlike an unknown characteristic in
    // setNotifyValue().
    if (found == entry->services.end()) return;
    deliver([peripheral, service, characteristics = found->second](BLECentralDelegate& delegate) {
        delegate.didDiscoverCharacteristics(peripheral, service, characteristics, std::nullopt);
    });
}

void SimulatedGlucoseMeter::setNotifyValue(const std::shared_ptr<BLEPeripheral>& peripheral, bool enabled,
                                           const BLEUUID& characteristic) {
    const auto* entry = scripted(peripheral);
    if (!entry || peripheral != connected_) return;
    bool found = false;
    // The characteristic may sit under any service of the peripheral, as the request names none.
    for (const auto& [service, characteristics] : entry->services)
        for (const auto& candidate : characteristics) found = found || candidate == characteristic;
    // An unknown characteristic leaves the current subscription as it was and is answered with an
    // error.
    if (found) subscribed_ = enabled;
    BLEError error = found ? BLEError{} : BLEError{"Unknown characteristic"};
    deliver([peripheral, characteristic, error](BLECentralDelegate& delegate) {
        delegate.didUpdateNotificationState(peripheral, characteristic, error);
    });
}

}  // namespace devices
