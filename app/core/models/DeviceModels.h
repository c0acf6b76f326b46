#pragma once
// A network meter (blood pressure or blood glucose) bound to a member by IMEI.

#include <cstdint>
#include <optional>
#include <string>

struct DeviceModel {
    std::optional<std::string> imei;
    std::optional<int64_t> type;  // 1 blood pressure, 2 blood glucose
    std::optional<std::string> model;
    std::optional<std::string> name;
    std::optional<std::string> imgName;
    bool isbind = false;

    // Sets model, the meter's model name, from type and imei; changes nothing
    // when imei is absent or empty or the kind is unknown.
    void setDeviceModel();

    bool operator==(const DeviceModel&) const = default;
};
