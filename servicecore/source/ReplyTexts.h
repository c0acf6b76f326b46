#pragma once
// The JSON texts of replies and pushes, described as tables: each member
// names its key and the message field it is read from, and is written only
// when that field is present, in the table's order. Texts become JSON
// strings, numbers exact JSON integers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <google/protobuf/repeated_field.h>

#include "servicecore/source/CallbackJson.h"
#include "servicecore/source/dravikinterface.h"

template <typename Message>
using JsonMember = std::function<void(cJSON* object, const Message& message)>;

template <typename Message>
using JsonMembers = std::vector<JsonMember<Message>>;

template <typename Message>
JsonMember<Message> textMember(const char* key, bool (Message::*has)() const,
                               const std::string& (Message::*get)() const) {
    return [key, has, get](cJSON* object, const Message& message) {
        if ((message.*has)()) json_add_text(object, key, (message.*get)());
    };
}

// The base64 text of the field's bytes.
template <typename Message>
JsonMember<Message> base64Member(const char* key, bool (Message::*has)() const,
                                 const std::string& (Message::*get)() const) {
    return [key, has, get](cJSON* object, const Message& message) {
        if ((message.*has)()) json_add_text(object, key, base64_text((message.*get)()));
    };
}

template <typename Message, typename Number>
JsonMember<Message> numberMember(const char* key, bool (Message::*has)() const, Number (Message::*get)() const) {
    static_assert(std::is_unsigned_v<Number>);
    return [key, has, get](cJSON* object, const Message& message) {
        if ((message.*has)()) json_add_version(object, key, (message.*get)());
    };
}

template <typename Message>
void add_members(cJSON* object, const Message& message, const JsonMembers<Message>& members) {
    for (const JsonMember<Message>& member : members) member(object, message);
}

// One object of the message's present members.
template <typename Message>
std::string object_text(const Message& message, const JsonMembers<Message>& members) {
    CallbackJson json = json_object();
    add_members(json.get(), message, members);
    return json_print(json.get());
}

// An object holding the array under arrayKey, one object per item; nothing
// when there are no items. head adds the members that come before the array.
template <typename Item>
std::optional<std::string> list_text(const char* arrayKey, const google::protobuf::RepeatedPtrField<Item>& items,
                                     const JsonMembers<Item>& members,
                                     const std::function<void(cJSON*)>& head = nullptr) {
    if (items.empty()) return std::nullopt;
    CallbackJson json = json_object();
    if (head) head(json.get());
    cJSON* list = cJSON_AddArrayToObject(json.get(), arrayKey);
    for (const Item& item : items) {
        cJSON* entry = cJSON_CreateObject();
        add_members(entry, item, members);
        cJSON_AddItemToArray(list, entry);
    }
    return json_print(json.get());
}

// A plain text: the field when present.
template <typename Message>
std::optional<std::string> field_text(const Message& message, bool (Message::*has)() const,
                                      const std::string& (Message::*get)() const) {
    if (!(message.*has)()) return std::nullopt;
    return (message.*get)();
}
