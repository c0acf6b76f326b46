#include "messaging/home/TabRouting.h"

namespace tabrouting {

namespace {

platform::PlistValue::Dictionary texts(const JsonValue& object, std::initializer_list<const char*> keys) {
    platform::PlistValue::Dictionary dictionary;
    for (const char* key : keys) {
        const JsonValue value = object[key];
        if (value.kind() != JsonValue::Kind::Null) dictionary[key] = value.stringValue();
    }
    return dictionary;
}

}  // namespace

platform::PlistValue::Dictionary memberDictionary(const JsonValue& member) {
    return texts(member, {"userName", "patientName", "voipAccount", "headImgUrl", "userId"});
}

platform::PlistValue::Dictionary articleDictionary(const JsonValue& article) {
    return texts(article, {"id", "firstClass", "secondClass", "title", "summary", "content", "imgUrl", "linkUrl",
                           "deliverDate", "readerNum", "tag"});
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
