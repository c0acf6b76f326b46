/*
 * Looks up a dictionary entry without copying; the pointer stays owned by this value's dictionary.
 */
#include "platform/foundation/PlistValue.h"

namespace platform {

const PlistValue* PlistValue::find(const std::string& key) const {
    const Dictionary* entries = dictionary();
    if (!entries) return nullptr;
    auto it = entries->find(key);
    return it == entries->end() ? nullptr : &it->second;
}

}  // namespace platform
