/*
 * Converts member data between REST replies, plist dictionaries and notification user info, and
 * filters lists by a search text. A reply's object becomes a dictionary of texts, userInfoOf wraps
 * that for posting, and dictionaryOf with textOf reads it back on the receiving side. Missing
 * values are left out on the way in and read as empty text on the way out. The functions share no
 * state.
 */
#include "messaging/home/TabRouting.h"

#include "platform/ui/TextMeasure.h"

#include <string_view>

namespace tabrouting {

namespace {

// The Latin letters U+00C0 to U+017F in lower case without their marks
// (those without a base letter in lower case only).
constexpr std::u32string_view kLatinFolds =
    U"aaaaaaæceeeeiiiiðnooooo×øuuuuyþßaaaaaaæceeeeiiiiðnooooo÷øuuuuyþy"
    U"aaaaaaccccccccddđđeeeeeeeeeegggggggghhħħiiiiiiiiiıĳĳjjkkĸllllllŀŀłłnnnnnnŉŋŋ"
    U"ooooooœœrrrrrrssssssssttttŧŧuuuuuuuuuuuuwwyyyzzzzzzſ";

// The text's letters as a search compares them: without case and marks.
std::u32string folded(const std::string& text) {
    std::u32string result;
    // Works on code points, not bytes, and puts out one for each one read. "É" is U+00C9, so its
    // index is 0xC9 - 0xC0 = 9, where the table holds "e"; characters outside A to Z and the table
    // pass unchanged.
    for (char32_t c : platform::TextMeasure::codePoints(text)) {
        if (c >= U'A' && c <= U'Z')
            c += U'a' - U'A';
        else if (c >= 0xC0 && c < 0xC0 + kLatinFolds.size())
            c = kLatinFolds[c - 0xC0];
        result.push_back(c);
    }
    return result;
}

}  // namespace

platform::PlistValue::Dictionary textDictionary(const JsonValue& object, std::initializer_list<const char*> keys) {
    platform::PlistValue::Dictionary dictionary;
    for (const char* key : keys) {
        const JsonValue value = object[key];
        // A null leaves the key out instead of storing an empty text, so a receiver can tell the
        // two apart by looking for the key.
        if (value.kind() != JsonValue::Kind::Null) dictionary[key] = value.stringValue();
    }
    return dictionary;
}

platform::PlistValue::Dictionary memberDictionary(const JsonValue& member) {
    return textDictionary(member, {"userName", "patientName", "voipAccount", "headImgUrl", "userId", "telephone"});
}

platform::NotificationUserInfo userInfoOf(const platform::PlistValue::Dictionary& dictionary) {
    platform::NotificationUserInfo userInfo;
    for (const auto& [key, value] : dictionary) userInfo[key] = value;
    return userInfo;
}

platform::PlistValue::Dictionary dictionaryOf(const platform::NotificationUserInfo& userInfo) {
    platform::PlistValue::Dictionary dictionary;
    for (const auto& [key, value] : userInfo) {
        // The pointer form of any_cast gives null on another type instead of throwing. An entry
        // that was stored as a bare std::string, not as a PlistValue, is thus skipped.
        if (const auto* plist = std::any_cast<platform::PlistValue>(&value)) dictionary[key] = *plist;
    }
    return dictionary;
}

std::vector<std::string> searchMatches(const std::vector<std::string>& items, const std::string& text) {
    // Folded once, outside the loop. An empty text is found at position 0 of every item, so it
    // returns the whole list; the items keep their order and their own spelling.
    const std::u32string wanted = folded(text);
    std::vector<std::string> matches;
    for (const std::string& item : items) {
        if (folded(item).find(wanted) != std::u32string::npos) matches.push_back(item);
    }
    return matches;
}

std::string textOf(const platform::PlistValue::Dictionary& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    // Null both for a missing key and for a value that is not a string, so the two read alike as
    // "".
    const std::string* text = it == dictionary.end() ? nullptr : it->second.string();
    return text ? *text : std::string();
}

}  // namespace tabrouting
