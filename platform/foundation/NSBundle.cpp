/*
 * Finds files in the resource directory and looks up values of its Info.plist. The list is read on
 * first use and cached under mutex_; both lookups go through infoLocked() with the lock held and
 * return copies.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/Paths.h"

namespace platform {

namespace fs = std::filesystem;

NSBundle& NSBundle::mainBundle() {
    static NSBundle bundle;
    return bundle;
}

fs::path NSBundle::bundlePath() const { return Paths::resourceDirectory(); }

std::optional<fs::path> NSBundle::pathForResource(const std::string& name, const std::string& type) const {
    std::string fileName = type.empty() ? name : name + "." + type;
    fs::path relative(fileName);
    // An absolute path would replace the bundle path in the join below instead of extending it.
    if (fileName.empty() || relative.is_absolute()) return std::nullopt;
    for (const auto& part : relative) {
        if (part == "..") return std::nullopt;
    }
    fs::path path = bundlePath() / relative;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

const PlistValue::Dictionary& NSBundle::infoLocked() const {
    fs::path file = bundlePath() / "Info.plist";
    // The path is noted before reading, so a missing or damaged file leaves an empty dictionary
    // and is not read again until the directory changes.
    if (infoLoadedFrom_ != file) {
        infoLoadedFrom_ = file;
        info_ = PlistValue::Dictionary{};
        if (auto value = PropertyList::read(file); value && value->dictionary()) info_ = *value->dictionary();
    }
    return info_;
}

std::optional<PlistValue> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto& info = infoLocked();
    auto it = info.find(key);
    if (it == info.end()) return std::nullopt;
    return it->second;
}

PlistValue::Dictionary NSBundle::infoDictionary() const {
    std::lock_guard lock(mutex_);
    return infoLocked();
}

}  // namespace platform
