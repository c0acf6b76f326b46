// Splits arbitrary bytes as a query string, then checks that the items it
// gives survive being built into a query and split again unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/net/URLQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using platform::URLQuery;
    platform::QueryItems items = URLQuery::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (URLQuery::parse(URLQuery::build(items)) != items) std::abort();
    return 0;
}
