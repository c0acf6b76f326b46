#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

namespace platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
// Dates are objects with a type tag; every other value is a plain JSON value.
constexpr const char* kDateTag = "$date";

json toJson(const NSUserDefaults::Value& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, NSDate>) {
                return json{{kDateTag, v.timeIntervalSince1970()}};
            } else {
                return json(v);
            }
        },
        value);
}

std::optional<NSUserDefaults::Value> fromJson(const json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (j.is_number_integer()) return j.get<std::int64_t>();
    if (j.is_number_float()) return j.get<double>();
    if (j.is_object() && j.size() == 1 && j.contains(kDateTag) && j[kDateTag].is_number()) {
        return NSDate::dateWithTimeIntervalSince1970(j[kDateTag].get<double>());
    }
    return std::nullopt;
}
}  // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    static NSUserDefaults defaults;
    return defaults;
}

NSUserDefaults::NSUserDefaults() { reload(); }

void NSUserDefaults::reload() {
    std::lock_guard lock(mutex_);
    file_ = Paths::dataDirectory() / "Library" / "Preferences" / "defaults.json";
    loadLocked();
}

fs::path NSUserDefaults::filePath() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void NSUserDefaults::loadLocked() {
    values_.clear();
    dirty_ = false;
    auto text = readWholeFile(file_);
    if (!text) return;
    json root = json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::warning("User defaults file " + file_.string() + " is damaged; starting with empty defaults");
        return;
    }
    std::size_t skipped = 0;
    for (const auto& [key, stored] : root.items()) {
        if (auto value = fromJson(stored)) {
            values_.emplace(key, std::move(*value));
        } else {
            ++skipped;
        }
    }
    if (skipped > 0) {
        Log::warning("User defaults file " + file_.string() + ": skipped " + std::to_string(skipped) +
                     " entries of an unknown kind");
    }
}

bool NSUserDefaults::saveLocked() {
    json root = json::object();
    for (const auto& [key, value] : values_) root[key] = toJson(value);
    // Invalid UTF-8 in a text is replaced rather than failing the whole file.
    std::string text = root.dump(1, '\t', false, json::error_handler_t::replace);
    dirty_ = !writeFileAtomically(file_, text, 0600);
    if (dirty_) Log::error("Could not write the user defaults to " + file_.string());
    return !dirty_;
}

template <class T>
std::optional<T> NSUserDefaults::typed(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return std::nullopt;
}

std::optional<NSUserDefaults::Value> NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    return typed<std::string>(key);
}
std::int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    return typed<std::int64_t>(key).value_or(0);
}
double NSUserDefaults::doubleForKey(const std::string& key) const { return typed<double>(key).value_or(0.0); }
bool NSUserDefaults::boolForKey(const std::string& key) const { return typed<bool>(key).value_or(false); }
std::optional<NSDate> NSUserDefaults::dateForKey(const std::string& key) const { return typed<NSDate>(key); }

void NSUserDefaults::setObject(Value value, const std::string& key) {
    std::lock_guard lock(mutex_);
    values_[key] = std::move(value);
    saveLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_.erase(key) == 0) return;
    saveLocked();
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return dirty_ ? saveLocked() : true;
}

}  // namespace platform
