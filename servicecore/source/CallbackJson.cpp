/*
 * Adds members to cJSON objects and prints them; an added item belongs to the object and is freed
 * with it.
 */
#include "servicecore/source/CallbackJson.h"

#include <cstdlib>

void json_add_text(cJSON* object, const char* key, const std::string& text) {
    cJSON_AddItemToObject(object, key, cJSON_CreateString(text.c_str()));
}

void json_add_number(cJSON* object, const char* key, std::int64_t number) {
    cJSON_AddItemToObject(object, key, cJSON_CreateRaw(std::to_string(number).c_str()));
}

void json_add_version(cJSON* object, const char* key, std::uint64_t version) {
    cJSON_AddItemToObject(object, key, cJSON_CreateRaw(std::to_string(version).c_str()));
}

std::string json_print(const cJSON* item) {
    char* printed = cJSON_Print(item);
    // cJSON_Print returns null when it fails; the caller then gets an empty string.
    if (!printed) return {};
    std::string text(printed);
    // The printed text is cJSON's own allocation, so it is released through cJSON once copied.
    cJSON_free(printed);
    return text;
}
