#pragma once
// The routing notifications of the member-messaging tab: its segment screens
// post them, and the tab's home screen pushes the screen each one asks for.
// A member or section dictionary travels as the notification's user info,
// one entry a key, each value a platform::PlistValue.

#include "app/core/parsers/JsonValue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PlistValue.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tabrouting {

// User info: a member dictionary; opens the conversation with the member.
inline constexpr const char* kChart = "chart";
// User info: the section dictionary and "title"; opens the member picker.
inline constexpr const char* kSelect = "select";
// Opens the patient-education centre.
inline constexpr const char* kHuanjiao = "huanjiao";
// No user info; opens the staff group chat.
inline constexpr const char* kGroupChart = "groupChart";

// The texts of a REST reply's object under the keys, each only when the
// reply gives a value.
platform::PlistValue::Dictionary textDictionary(const JsonValue& object, std::initializer_list<const char*> keys);
// A member of a REST member list as a dictionary: "userName",
// "patientName", "voipAccount", "headImgUrl", "userId", "telephone", each only when the
// reply gives a value (a null name or picture is left out).
platform::PlistValue::Dictionary memberDictionary(const JsonValue& member);

platform::NotificationUserInfo userInfoOf(const platform::PlistValue::Dictionary& dictionary);
platform::PlistValue::Dictionary dictionaryOf(const platform::NotificationUserInfo& userInfo);
// The items that contain the text, ignoring the case and the marks of
// Latin letters ("É" finds "e").
std::vector<std::string> searchMatches(const std::vector<std::string>& items, const std::string& text);

// The text under the key, or "" when there is none.
std::string textOf(const platform::PlistValue::Dictionary& dictionary, const std::string& key);

}  // namespace tabrouting
