/*
 * Reads and changes a row's display dictionary, where a missing dictionary, key or text all read
 * as no value.
 */
#include "app/health/screens/NodeData.h"

std::optional<std::string> NodeData::text(const std::string& key) const {
    if (!dataDict) return std::nullopt;
    auto found = dataDict->find(key);
    if (found == dataDict->end() || !found->second.string()) return std::nullopt;
    return *found->second.string();
}

void NodeData::setContent(const std::string& content) {
    // Starting from the present dictionary keeps its other keys.
    Dictionary dictionary = dataDict.value_or(Dictionary{});
    dictionary["content"] = content;
    dataDict = std::move(dictionary);
}
