#pragma once
// The reader of Apple XML property lists.

#include "platform/foundation/PlistValue.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class PropertyList {
public:
    // The root value of an XML property list; nothing when the text is not a
    // well-formed property list (the reason goes to the log as a warning).
    static std::optional<PlistValue> parse(std::string_view xml);
    static std::optional<PlistValue> read(const std::filesystem::path& file);
};

}  // namespace platform
