/*
 * Derives a code from the leading characters of a branch store id: "05710002" gives "0571000",
 * while "03110002" gives "1".
 */
#include "app/ui/util/BusinessUtils.h"

#include "app/ui/util/StringUtils.h"

std::string BusinessUtils::communityCustom(std::string_view storeId) {
    if (storeId.empty()) {
        return "";
    }
    if (String::byteLength(storeId) < 3) {
        return "1";
    }
    const std::string prefix = String::substringTo(storeId, 4);
    if (prefix == "0311") {
        return "1";
    }
    return prefix + "000";
}
