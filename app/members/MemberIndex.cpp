/*
 * Sorts members by a key made from their names, then cuts the sorted list into index sections in a
 * single pass. sectionMembers relies on the order sortMembers leaves: keys "8A", "AN", "BO" give
 * the sections "#", "A", "B".
 */
#include "app/members/MemberIndex.h"

#include "app/ui/util/PinYinUtils.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace members {

namespace {

// The index letter: the first character of the sort key.
std::string indexLetter(const std::string& sortKey) {
    if (sortKey.empty()) return {};
    const auto lead = static_cast<unsigned char>(sortKey[0]);
    // The lead byte of a UTF-8 character tells its length: 0xE5 gives 3, so substr takes the whole
    // character and not a part of it.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return sortKey.substr(0, length);
}

bool isCapitalLetter(const std::string& letter) { return letter.size() == 1 && letter[0] >= 'A' && letter[0] <= 'Z'; }

}  // namespace

SortedMembers sortMembers(ModelList<MemberBaseInfoModel> list) {
    std::vector<std::pair<std::string, std::shared_ptr<MemberBaseInfoModel>>> keyed;
    keyed.reserve(list.size());
    for (auto& member : list) keyed.emplace_back(PinYinUtils::toPinyin(member->patientName.value_or("")), member);
    // Stable, so members with equal keys keep the order of the incoming list.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return PinYinUtils::isSortedBefore(a.first, b.first); });
    SortedMembers sorted;
    sorted.list.reserve(keyed.size());
    sorted.sortKeys.reserve(keyed.size());
    // Filled in step, because sectionMembers pairs the two by position.
    for (auto& [key, member] : keyed) {
        sorted.sortKeys.push_back(std::move(key));
        sorted.list.push_back(std::move(member));
    }
    return sorted;
}

MemberSections sectionMembers(const SortedMembers& sorted) {
    MemberSections sections;
    // Stays valid while further sections are added, as std::map does not move its elements.
    ModelList<MemberBaseInfoModel>* open = nullptr;
    for (std::size_t i = 0; i < sorted.list.size(); ++i) {
        const auto& member = sorted.list[i];
        const std::string letter = indexLetter(sorted.sortKeys[i]);
        if (isCapitalLetter(letter) && (sections.sectionTitles.empty() || sections.sectionTitles.back() != letter)) {
            sections.sectionTitles.push_back(letter);
            open = &sections.dictData[letter];
        } else if (!open) {
            sections.sectionTitles.push_back("#");
            open = &sections.dictData["#"];
        }
        open->push_back(member);
    }
    return sections;
}

}  // namespace members
