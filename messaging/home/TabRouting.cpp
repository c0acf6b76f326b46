#include "messaging/home/TabRouting.h"

namespace tabrouting {

platform::PlistValue::Dictionary memberDictionary(const JsonValue& member) {
    platform::PlistValue::Dictionary dictionary;
    for (const char* key : {"userName", "patientName", "voipAccount", "headImgUrl", "userId"}) {
        const JsonValue value = member[key];
        if (value.kind() != JsonValue::Kind::Null) dictionary[key] = value.stringValue();
    }
    return dictionary;
}

platform::NotificationUserInfo userInfoOf(const platform::PlistValue::Dictionary& dictionary) {
    platform::NotificationUserInfo userInfo;
    for (const auto& [key, value] : dictionary) userInfo[key] = value;
    return userInfo;
}

platform::PlistValue::Dictionary dictionaryOf(const platform::NotificationUserInfo& userInfo) {
    platform::PlistValue::Dictionary dictionary;
    for (const auto& [key, value] : userInfo) {
        if (const auto* plist = std::any_cast<platform::PlistValue>(&value)) dictionary[key] = *plist;
    }
    return dictionary;
}

std::string textOf(const platform::PlistValue::Dictionary& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    const std::string* text = it == dictionary.end() ? nullptr : it->second.string();
    return text ? *text : std::string();
}

}  // namespace tabrouting
