/*
 * Loads the list into a map at the first shared() call and answers from memory afterwards. A
 * missing or malformed list is logged and leaves the map empty, so describe() then returns empty
 * text for any code.
 */
#include "clientlib/ErrorDescriptions.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"

const ErrorDescriptions& ErrorDescriptions::shared() {
    static const ErrorDescriptions descriptions;
    return descriptions;
}

ErrorDescriptions::ErrorDescriptions() {
    auto path = platform::NSBundle::mainBundle().pathForResource("ErrorDescription", "plist");
    std::optional<platform::PlistValue> list = path ? platform::PropertyList::read(*path) : std::nullopt;
    const platform::PlistValue::Dictionary* entries = list ? list->dictionary() : nullptr;
    if (!entries) {
        platform::Log::warning("ErrorDescription.plist is missing or not a dictionary");
        return;
    }
    for (const auto& [code, text] : *entries) {
        // Entries whose value is not a string are left out.
        if (const std::string* description = text.string()) texts_[code] = *description;
    }
}

std::string ErrorDescriptions::describe(std::int64_t code) const {
    // Keys are compared as decimal text: 404 finds "404" but not "0404".
    auto found = texts_.find(std::to_string(code));
    return found == texts_.end() ? std::string() : found->second;
}
