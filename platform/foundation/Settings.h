#pragma once
// Settings that may differ between installations without a rebuild: hosts,
// keys, built-in passwords. They are read from settings.json in the bundle
// (Paths::resourceDirectory()) and then from an optional settings.json in the
// data directory, whose entries win. Both files hold one JSON object of
// texts, numbers and booleans:
//
//   {"SERVER_HOST": "https://127.0.0.1:8443", "CLIENT_CERT_PASSWORD": "..."}
//
// Every getter takes the value the code uses when the key is not set, so
// Settings::shared().string("SERVER_HOST", "<built-in host>") is the one place
// where a built-in value lives. A missing bundle file, a damaged file or a
// value of the wrong type falls back to the defaults with a warning; values
// are never logged. Safe to use from any thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <variant>

namespace platform {

class Settings {
public:
    static Settings& shared();

    std::string string(const std::string& key, const std::string& defaultValue) const;
    std::int64_t integer(const std::string& key, std::int64_t defaultValue) const;
    // Integers in the file are read as reals too.
    double real(const std::string& key, double defaultValue) const;
    bool boolean(const std::string& key, bool defaultValue) const;

    // Reads both files again from the current resource and data directories.
    void reload();

private:
    Settings();
    using Value = std::variant<std::string, std::int64_t, double, bool>;
    template <class T>
    T typed(const std::string& key, T defaultValue) const;

    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
};

}  // namespace platform
