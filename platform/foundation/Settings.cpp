/*
 * Merges two JSON files into one map and answers typed lookups from it. reload() fills a local
 * map, where the second file overwrites equal keys of the first, and moves it into place under the
 * mutex. The getters go through typed(), which takes the same mutex and returns a copy, so a
 * single lookup sees either the old map or the new one.
 */
#include "platform/foundation/Settings.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
template <class Map>
void readInto(const fs::path& file, bool required, Map& values) {
    auto text = readWholeFile(file);
    if (!text) {
        if (required) Log::warning("Settings file " + file.string() + " is missing; using built-in values");
        return;
    }
    // The false argument turns exceptions off: bad text gives a discarded value. Returning then
    // leaves what an earlier file put into the map.
    json root = json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::warning("Settings file " + file.string() + " is damaged; using built-in values for its entries");
        return;
    }
    for (const auto& [key, value] : root.items()) {
        // Numbers keep the type they are written in: 5 is stored as std::int64_t, 5.0 as double.
        // An unsigned number above INT64_MAX fits no branch and is skipped with the warning, as
        // null, arrays and objects are; a value from the earlier file then stays.
        if (value.is_string())
            values[key] = value.template get<std::string>();
        else if (value.is_boolean())
            values[key] = value.template get<bool>();
        else if (value.is_number_integer() &&
                 !(value.is_number_unsigned() && value.template get<std::uint64_t>() > INT64_MAX))
            values[key] = value.template get<std::int64_t>();
        else if (value.is_number_float())
            values[key] = value.template get<double>();
        else
            Log::warning("Settings file " + file.string() + ": \"" + key + "\" is not a text, number or boolean");
    }
}
}  // namespace

Settings& Settings::shared() {
    static Settings settings;
    return settings;
}

Settings::Settings() { reload(); }

void Settings::reload() {
    std::map<std::string, Value> values;
    readInto(Paths::resourceDirectory() / "settings.json", true, values);
    readInto(Paths::dataDirectory() / "settings.json", false, values);
    // Locked only after both files are read, so getters on other threads do not wait for the disk.
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
}

template <class T>
T Settings::typed(const std::string& key, T defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    // The conversion goes one way: for 5 in the file real() returns 5.0, but integer() on 5.0
    // warns and returns the default.
    if constexpr (std::is_same_v<T, double>) {
        if (const auto* integer = std::get_if<std::int64_t>(&it->second)) return static_cast<double>(*integer);
    }
    Log::warning("Setting \"" + key + "\" has the wrong type; using the built-in value");
    return defaultValue;
}

std::string Settings::string(const std::string& key, const std::string& defaultValue) const {
    return typed<std::string>(key, defaultValue);
}
std::int64_t Settings::integer(const std::string& key, std::int64_t defaultValue) const {
    return typed<std::int64_t>(key, defaultValue);
}
double Settings::real(const std::string& key, double defaultValue) const { return typed<double>(key, defaultValue); }
bool Settings::boolean(const std::string& key, bool defaultValue) const { return typed<bool>(key, defaultValue); }

}  // namespace platform
