#pragma once
// The JSON texts handed to the callback slots, made with cJSON and printed in
// its formatted form. 64-bit versions are written as exact integers: cJSON
// numbers are doubles, which would round versions above 2^53.

#include <cstdint>
#include <memory>
#include <string>

#include <cJSON.h>

struct CallbackJsonDelete {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
using CallbackJson = std::unique_ptr<cJSON, CallbackJsonDelete>;

inline CallbackJson json_object() { return CallbackJson(cJSON_CreateObject()); }

void json_add_text(cJSON* object, const char* key, const std::string& text);
void json_add_number(cJSON* object, const char* key, std::int64_t number);
void json_add_version(cJSON* object, const char* key, std::uint64_t version);

std::string json_print(const cJSON* item);
