#pragma once
// One row of the health profile tree: which cell draws it, how deep it sits,
// whether its children are shown, its children and what the cell shows.
//
// The display dictionary holds texts under "title", "imgIconName",
// "placeholder" and "content", and the measurement history type (an
// integer, 1 to 6) under "healthHistoryType". A value row whose value is
// unknown has no "content".

#include "platform/foundation/PlistValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The cell kinds of the tree, by raw value.
enum class NodeDataType : int { WithIconAndSub = 0, WithSub = 1, WithPhoto = 2, WithDetail = 3, WithHeadImg = 4 };

struct NodeData {
    using Dictionary = platform::PlistValue::Dictionary;

    // The name of the screen property that holds the node ("nodeBaseAge").
    std::optional<std::string> tag;
    std::optional<int> nodeLevel;
    std::optional<NodeDataType> type;
    std::optional<bool> isExpanded;
    std::vector<std::shared_ptr<NodeData>> sonNodes;
    std::optional<Dictionary> dataDict;

    // The text under the key of the display dictionary, if it is one.
    std::optional<std::string> text(const std::string& key) const;
    // Sets "content", adding the dictionary when the node has none.
    void setContent(const std::string& content);
};
