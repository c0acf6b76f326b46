#pragma once
// Which device a part of the machine uses (sound: AUDIO_DEVICE, cameras:
// CAMERA_DEVICE): "system", the machine's own; "standin", the stand-in that
// plays files and patterns; "auto", the machine's own when it has one, else
// the stand-in (the default). The setting of that name chooses; an
// environment variable of the same name wins over it, so that a person can
// try another device without editing a file, and so that the tests keep to
// the stand-ins (their main sets both).

#include <string>

namespace platform {

enum class DeviceChoice { Automatic, System, StandIn };

// An unknown value is reported with a warning and read as "auto".
DeviceChoice deviceChoice(const std::string& setting);

}  // namespace platform
