#pragma once
// The order and the index of the member list. Each name is transliterated
// once, into its sort key: the upper-case toneless pinyin of patientName
// (PinYinUtils::toPinyin); its first character is the member's index letter.
// Two keys compare byte by byte when both are ASCII, by Unicode collation
// otherwise, so names whose key begins with a digit come before the letters.
// The sections follow the sorted list: one per index letter A to Z in the
// order met, and "#" at the top for the members before the first letter; a
// member without a letter of A to Z joins the section open at that point.

#include "app/core/models/MemberModels.h"

#include <map>
#include <string>
#include <vector>

namespace members {

// A sorted member list with the sort key of each member, position by position.
struct SortedMembers {
    ModelList<MemberBaseInfoModel> list;
    std::vector<std::string> sortKeys;
};

SortedMembers sortMembers(ModelList<MemberBaseInfoModel> list);

struct MemberSections {
    std::vector<std::string> sectionTitles;
    std::map<std::string, ModelList<MemberBaseInfoModel>> dictData;
};

MemberSections sectionMembers(const SortedMembers& sorted);

}  // namespace members
