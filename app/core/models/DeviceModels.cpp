/*
 * Picks a meter's model name by type, and for type 1 also by IMEI prefix.
 */
#include "app/core/models/DeviceModels.h"

void DeviceModel::setDeviceModel() {
    if (!imei || imei->empty()) return;
    switch (type.value_or(0)) {
    case 1: model = imei->starts_with("086") ? "BL-B918" : "2005-3"; break;
    case 2: model = "G-427G"; break;
    default: break;
    }
}
