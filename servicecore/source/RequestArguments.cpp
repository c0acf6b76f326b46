/*
 * Turns a caller's C array of strings into owned copies, giving back nothing at all when a null
 * entry turns up early.
 */
#include "servicecore/source/RequestArguments.h"

std::optional<std::vector<std::string>> member_list(const char* const* members, int count) {
    if (!members || count <= 0) return std::nullopt;
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!members[i]) return std::nullopt;
        list.emplace_back(members[i]);
    }
    return list;
}
