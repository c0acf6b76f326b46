#pragma once
// The application's user defaults: property-list values (text, integer,
// real, boolean, date, data, array, dictionary) under text keys, kept in one
// JSON file, Library/Preferences/defaults.json in the data directory.
//
// Every change is written through to the file at once (atomically), so the
// values survive a restart without an explicit synchronize(); setting the
// value a key already holds writes nothing. Reads are
// strictly typed: a value of another type reads as absent (an integer stored
// as the text "3" gives integerForKey() == 0). Safe to use from any thread.

#include "platform/foundation/PlistValue.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class NSUserDefaults {
public:
    static NSUserDefaults& standardUserDefaults();

    std::optional<PlistValue> objectForKey(const std::string& key) const;
    // Absent (or 0, 0.0, false) when the key is missing or holds another type.
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<NSDate> dateForKey(const std::string& key) const;
    std::optional<PlistValue::Data> dataForKey(const std::string& key) const;
    std::optional<PlistValue::Array> arrayForKey(const std::string& key) const;
    std::optional<PlistValue::Dictionary> dictionaryForKey(const std::string& key) const;

    void setObject(PlistValue value, const std::string& key);
    void setString(const std::string& value, const std::string& key) { setObject(value, key); }
    void setInteger(std::int64_t value, const std::string& key) { setObject(value, key); }
    void setDouble(double value, const std::string& key) { setObject(value, key); }
    void setBool(bool value, const std::string& key) { setObject(value, key); }
    void setDate(NSDate value, const std::string& key) { setObject(value, key); }
    void removeObjectForKey(const std::string& key);

    // Writes the values to the file if an earlier write failed. True when the
    // file holds the current values.
    bool synchronize();

    // Drops the values in memory and reads them again from the file of the
    // current data directory (after Paths::setDataDirectory, in tests).
    void reload();

    // The file the values live in.
    std::filesystem::path filePath() const;

private:
    NSUserDefaults();
    void loadLocked();
    bool saveLocked();

    template <class T, class Get>
    std::optional<T> typed(const std::string& key, Get get) const;

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    std::map<std::string, PlistValue> values_;
    bool dirty_ = false;
};

}  // namespace platform
