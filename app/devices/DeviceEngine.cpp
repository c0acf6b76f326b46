/*
 * Turns each operation on the binding resource into one sendTo call: a request description, the
 * requester, and a callback that parses the JSON reply and hands it to the matching delegate
 * method. The three requests share one path and differ in HTTP method, parameters and envelope
 * check.
 */
#include "app/devices/DeviceEngine.h"

#include "app/core/parsers/ResponseParser.h"

namespace devices {

namespace {

constexpr const char* kBindingPath = "/devices/gprs/patientDevices/binding";

}  // namespace

const std::shared_ptr<DeviceEngine>& DeviceEngine::sharedInstance() {
    // Created on first use and kept for the life of the process; HOST_NAME() is evaluated only
    // then, so a later change of host would not reach this instance.
    static const std::shared_ptr<DeviceEngine> instance = std::make_shared<DeviceEngine>(HOST_NAME());
    return instance;
}

void DeviceEngine::listDevice(const std::string& patientId, Requester requester) {
    sendTo({.path = kBindingPath, .parameters = {{"patientId", patientId}}}, std::move(requester),
           [](DeviceEngineDelegate& delegate, const JsonValue& reply) {
               delegate.listDeviceFinished(ResponseParser::parseDeviceList(reply));
           });
}

void DeviceEngine::bindDevice(const std::string& patientId, const std::string& imei, std::int64_t type,
                              Requester requester) {
    // Without the envelope check a refused binding also gets to bindDeviceFinished, so the
    // receiver has to look into the reply to tell success from refusal.
    sendTo({.method = platform::HTTPMethod::POST,
            .path = kBindingPath,
            .parameters = {{"patientId", patientId}, {"imei", imei}, {"type", std::to_string(type)}},
            .envelope = EnvelopeCheck::None},
           std::move(requester), [](DeviceEngineDelegate& delegate, const JsonValue& reply) {
               delegate.bindDeviceFinished(*ResponseParser::parsePublicResponseParams(reply));
           });
}

void DeviceEngine::unbindDevice(const std::string& patientId, const std::string& imei, std::int64_t type,
                                Requester requester) {
    sendTo({.method = platform::HTTPMethod::DELETE,
            .path = kBindingPath,
            .parameters = {{"patientId", patientId}, {"imei", imei}, {"type", std::to_string(type)}}},
           std::move(requester), [](DeviceEngineDelegate& delegate, const JsonValue& reply) {
               delegate.unbindDeviceFinished(*ResponseParser::parsePublicResponseParams(reply));
           });
}

}  // namespace devices
