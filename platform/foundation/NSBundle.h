#pragma once
// The application's bundle: the resource directory (Paths::resourceDirectory())
// with its files and the information property list Info.plist.

#include "platform/foundation/PropertyList.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class NSBundle {
public:
    static NSBundle& mainBundle();

    std::filesystem::path bundlePath() const;
    // The file "name.type" (or "name" when the type is empty) in the bundle;
    // nothing when it does not exist or the name would lead out of the bundle.
    std::optional<std::filesystem::path> pathForResource(const std::string& name, const std::string& type) const;
    // A value of Info.plist, such as "CFBundleShortVersionString".
    std::optional<PlistValue> objectForInfoDictionaryKey(const std::string& key) const;
    // The whole of Info.plist (empty when it is missing or damaged).
    PlistValue::Dictionary infoDictionary() const;

private:
    NSBundle() = default;
    // Info.plist of the current resource directory, read again when the
    // directory has changed.
    const PlistValue::Dictionary& infoLocked() const;

    mutable std::mutex mutex_;
    mutable std::optional<std::filesystem::path> infoLoadedFrom_;
    mutable PlistValue::Dictionary info_;
};

}  // namespace platform
