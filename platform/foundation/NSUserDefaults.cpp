/*
 * Keeps property-list values in a map in memory and mirrors the whole map to one JSON file.
 * Loading parses the text and passes each entry through fromJson(); every save converts the
 * complete map with toJson() and replaces the file. The two conversions must agree on the tags, so
 * a new kind of value needs a branch in both. One mutex guards the map, the path and dirty_, and
 * the methods ending in Locked rely on their caller holding it. dirty_ stays true after a failed
 * write until a later one succeeds.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {
// The file is one JSON object of entries. Texts, integers, finite reals,
// booleans and arrays are plain JSON; other values are objects with one type
// tag: {"$date": seconds}, {"$data": base64}, {"$dict": {...}}, and
// {"$real": name} for the reals JSON has no number for. Those are written by
// name ("inf", "-inf", "nan"), the seconds of a date too.
constexpr const char* kDateTag = "$date";
constexpr const char* kDataTag = "$data";
constexpr const char* kDictionaryTag = "$dict";
constexpr const char* kRealTag = "$real";
constexpr int kMaxDepth = 64;

// The library would write NaN and the infinities as null, which could not be read back, hence the
// names.
json numberJson(double number) {
    if (std::isfinite(number)) return number;
    if (std::isnan(number)) return "nan";
    return number > 0 ? "inf" : "-inf";
}

// Reverses numberJson(). Whole numbers pass too, so a date of 0 seconds reads as 0.0; other texts
// give nothing.
std::optional<double> numberFromJson(const json& j) {
    if (j.is_number()) return j.get<double>();
    if (!j.is_string()) return std::nullopt;
    const auto& name = j.get_ref<const std::string&>();
    if (name == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (name == "inf") return std::numeric_limits<double>::infinity();
    if (name == "-inf") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

json toJson(const PlistValue& value) {
    if (const auto* v = value.string()) return *v;
    if (const auto* v = value.integer()) return *v;
    // A finite real stays a floating-point number in the JSON: 3.0 is written as 3.0, not 3, and
    // so comes back as a real instead of an integer.
    if (const auto* v = value.real()) return std::isfinite(*v) ? json(*v) : json{{kRealTag, numberJson(*v)}};
    if (const auto* v = value.boolean()) return *v;
    if (const auto* v = value.date()) return json{{kDateTag, numberJson(v->timeIntervalSince1970())}};
    if (const auto* v = value.data()) return json{{kDataTag, base64Encode(v->bytes)}};
    if (const auto* v = value.array()) {
        json list = json::array();
        for (const auto& item : *v) list.push_back(toJson(item));
        return list;
    }
    // The dictionary is the only kind left here, which is why its pointer is used unchecked. A new
    // kind must return before this line.
    json entries = json::object();
    for (const auto& [key, item] : *value.dictionary()) entries[key] = toJson(item);
    // The tag around the entries keeps a dictionary's own keys apart from the type tags: one
    // holding the key "$date" becomes {"$dict": {"$date": ...}} and is not taken for a date.
    return json{{kDictionaryTag, std::move(entries)}};
}

// Nothing for a value of an unknown kind (the whole value is then dropped).
std::optional<PlistValue> fromJson(const json& j, int depth = 0) {
    if (depth > kMaxDepth) return std::nullopt;
    if (j.is_string()) return PlistValue(j.get<std::string>());
    if (j.is_boolean()) return PlistValue(j.get<bool>());
    // The parser stores non-negative integers as unsigned, and is_number_integer() is true for
    // those as well, so this test must come first. 9223372036854775808, one above the signed
    // maximum, is refused instead of turning negative.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return PlistValue(static_cast<std::int64_t>(u));
    }
    if (j.is_number_integer()) return PlistValue(j.get<std::int64_t>());
    if (j.is_number_float()) return PlistValue(j.get<double>());
    if (j.is_array()) {
        PlistValue::Array items;
        for (const auto& item : j) {
            auto value = fromJson(item, depth + 1);
            if (!value) return std::nullopt;
            items.push_back(std::move(*value));
        }
        return PlistValue(std::move(items));
    }
    // A tagged value has exactly one member. An empty dictionary still passes, being written as
    // {"$dict": {}}, while a bare {} is refused.
    if (!j.is_object() || j.size() != 1) return std::nullopt;
    auto entry = j.begin();
    const std::string& tag = entry.key();
    const json& content = entry.value();
    if (tag == kDateTag) {
        auto seconds = numberFromJson(content);
        if (!seconds) return std::nullopt;
        return PlistValue(NSDate::dateWithTimeIntervalSince1970(*seconds));
    }
    if (tag == kRealTag) {
        auto number = numberFromJson(content);
        if (!number) return std::nullopt;
        return PlistValue(*number);
    }
    // The content's type is tested along with the tag, so get() cannot throw; a mismatch falls
    // through to the final refusal.
    if (tag == kDataTag && content.is_string()) {
        auto bytes = base64Decode(content.get<std::string>());
        if (!bytes) return std::nullopt;
        return PlistValue(PlistValue::Data{std::move(*bytes)});
    }
    if (tag == kDictionaryTag && content.is_object()) {
        PlistValue::Dictionary entries;
        for (const auto& [key, item] : content.items()) {
            auto value = fromJson(item, depth + 1);
            if (!value) return std::nullopt;
            entries.emplace(key, std::move(*value));
        }
        return PlistValue(std::move(entries));
    }
    return std::nullopt;
}
}  // namespace

NSUserDefaults& NSUserDefaults::standardUserDefaults() {
    // Built on the first call, which also reads the file. A data directory set after that takes
    // effect only through reload().
    static NSUserDefaults defaults;
    return defaults;
}

NSUserDefaults::NSUserDefaults() { reload(); }

void NSUserDefaults::reload() {
    std::lock_guard lock(mutex_);
    file_ = Paths::dataDirectory() / "Library" / "Preferences" / "defaults.json";
    removeStaleTemporaryFiles(file_.parent_path());
    loadLocked();
}

fs::path NSUserDefaults::filePath() const {
    std::lock_guard lock(mutex_);
    return file_;
}

void NSUserDefaults::loadLocked() {
    // Cleared before reading, so a missing file leaves no values from the file used before.
    values_.clear();
    dirty_ = false;
    auto text = readWholeFile(file_);
    if (!text) return;
    // With exceptions turned off, a syntax error yields a discarded value, tested below.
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
            // A skipped entry is not in values_, so the next save writes the file without it.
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
    // A failed write leaves the new values in memory and sets dirty_, which makes synchronize() or
    // the next setObject() try again, even with an equal value.
    dirty_ = !writeFileAtomically(file_, text, 0600);
    if (dirty_) Log::error("Could not write the user defaults to " + file_.string());
    return !dirty_;
}

template <class T, class Get>
std::optional<T> NSUserDefaults::typed(const std::string& key, Get get) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // get is the PlistValue accessor matching T and gives null for another kind. The value is
    // copied while the lock is held, so no pointer into the map gets out.
    if (const T* value = (it->second.*get)()) return *value;
    return std::nullopt;
}

std::optional<PlistValue> NSUserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    return typed<std::string>(key, &PlistValue::string);
}
std::int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    return typed<std::int64_t>(key, &PlistValue::integer).value_or(0);
}
// Only reals count: after setInteger(3, key) this gives 0.0, not 3.0.
double NSUserDefaults::doubleForKey(const std::string& key) const {
    return typed<double>(key, &PlistValue::real).value_or(0.0);
}
bool NSUserDefaults::boolForKey(const std::string& key) const {
    return typed<bool>(key, &PlistValue::boolean).value_or(false);
}
std::optional<NSDate> NSUserDefaults::dateForKey(const std::string& key) const {
    return typed<NSDate>(key, &PlistValue::date);
}
std::optional<PlistValue::Data> NSUserDefaults::dataForKey(const std::string& key) const {
    return typed<PlistValue::Data>(key, &PlistValue::data);
}
std::optional<PlistValue::Array> NSUserDefaults::arrayForKey(const std::string& key) const {
    return typed<PlistValue::Array>(key, &PlistValue::array);
}
std::optional<PlistValue::Dictionary> NSUserDefaults::dictionaryForKey(const std::string& key) const {
    return typed<PlistValue::Dictionary>(key, &PlistValue::dictionary);
}

void NSUserDefaults::setObject(PlistValue value, const std::string& key) {
    std::lock_guard lock(mutex_);
    // Passed as an lvalue, value is copied on insertion and left intact, so the comparison and the
    // move below can still use it. An existing entry is not touched here.
    auto [it, added] = values_.try_emplace(key, value);
    // The file already holds a value that does not change.
    if (!added && it->second == value && !dirty_) return;
    it->second = std::move(value);
    saveLocked();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing a missing key changes nothing and writes nothing; an earlier failed write stays
    // pending.
    if (values_.erase(key) == 0) return;
    saveLocked();
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    return dirty_ ? saveLocked() : true;
}

}  // namespace platform
