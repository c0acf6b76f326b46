/*
 * Looks values up with find, so asking for a missing key adds no entry.
 */
#include "app/core/DataCenter.h"

DataCenter& DataCenter::sharedInstance() {
    static DataCenter instance;
    return instance;
}

std::optional<std::any> DataCenter::getData(const std::string& key) const {
    auto it = dataDict_.find(key);
    if (it == dataDict_.end()) return std::nullopt;
    return it->second;
}
