#pragma once
// Codes derived from the staff member's branch store.

#include <string>
#include <string_view>

class BusinessUtils {
public:
    BusinessUtils() = delete;

    // The custom code of the community service account for a branch store id:
    // empty for an empty id, "1" for an id shorter than 3 bytes or beginning
    // with "0311", otherwise the first four characters followed by "000".
    static std::string communityCustom(std::string_view storeId);
};
