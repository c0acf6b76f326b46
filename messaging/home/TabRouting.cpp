#include "messaging/home/TabRouting.h"

#include <algorithm>
#include <cctype>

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
    return texts(member, {"userName", "patientName", "voipAccount", "headImgUrl", "userId", "telephone"});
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

std::vector<std::string> searchMatches(const std::vector<std::string>& items, const std::string& text) {
    auto lowercase = [](std::string value) {
        std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
        return value;
    };
    const std::string wanted = lowercase(text);
    std::vector<std::string> matches;
    for (const std::string& item : items) {
        if (lowercase(item).find(wanted) != std::string::npos) matches.push_back(item);
    }
    return matches;
}

std::string textOf(const platform::PlistValue::Dictionary& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    const std::string* text = it == dictionary.end() ? nullptr : it->second.string();
    return text ? *text : std::string();
}

}  // namespace tabrouting
