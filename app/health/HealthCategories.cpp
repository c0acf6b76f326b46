/*
 * Reads, edits, shows and saves the health categories from static tables. FlagCategory<Item> gets
 * its rows from tableOf<Item>(); a row ties a key to a member of the item, so rowOf finds the row
 * and the member is read or written through it. setValue keeps the never flag, the conditions and
 * the exclusions consistent and raises the item's flag, without which toDictionary sends nothing.
 * LabourLevelCategory does the same over a single number and the entries of kLevels.
 */
#include "app/health/HealthCategories.h"

#include "app/ui/util/TextConstants.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace health {

namespace {

using Flag = std::optional<std::int64_t>;
using Text = const std::string& (*)();

// One key of a category, the member of the item that holds its flag, and the function that gives
// its text. The function is called at each display, so the table holds no copy of the text.
template <class Item>
struct Row {
    std::string_view key;
    Flag Item::*field;
    Text name;
};

// Setting key to 1 writes 0 to the cleared keys. The relation works one way, so a mutual exclusion
// needs an entry for both sides.
template <class Item>
struct Exclusion {
    std::string_view key;
    std::vector<std::string_view> cleared;
};

// A category's keys in display order, the never key last.
template <class Item>
struct Table {
    std::vector<Row<Item>> conditions;
    Row<Item> never;
    std::vector<Exclusion<Item>> exclusions;
};

// Declared without a body, so a category must supply its own specialization. The tables are
// function statics, built on first use, so pointers to their rows stay valid after the call.
template <class Item>
const Table<Item>& tableOf();

// The key text is made from the member's own name, so the two cannot drift apart. Renaming a
// member in the model therefore also changes the key sent in the request.
#define ROW(Item, key, text) \
    Row<Item> { #key, &Item::key, &TextConstants::text }

template <>
const Table<DrinkSmoke>& tableOf() {
    // The server's keys: isSmoke is the row "饮酒", isDrink the row "吸烟".
    static const Table<DrinkSmoke> table{{ROW(DrinkSmoke, isSmoke, drink), ROW(DrinkSmoke, isDrink, smoke)},
                                         ROW(DrinkSmoke, neverDrinkSmoke, neverDrinkSmoke),
                                         {}};
    return table;
}

template <>
const Table<Device>& tableOf() {
    static const Table<Device> table{{ROW(Device, isHavingBpDevice, bpDevice), ROW(Device, isHavingBsDevice, bsDevice)},
                                     ROW(Device, neverHaveDevice, neverHaveDevice),
                                     {}};
    return table;
}

template <>
const Table<DrugHistory>& tableOf() {
    static const Table<DrugHistory> table{
        {ROW(DrugHistory, isTakingDds, diuretics), ROW(DrugHistory, isTakingNsaids, nsaids),
         ROW(DrugHistory, isTakingAhds, antihypertensives), ROW(DrugHistory, isTakingApds, anticoagulants),
         ROW(DrugHistory, isTakingLlds, lipidLoweringDrugs), ROW(DrugHistory, isTakingAads, antiarrhythmics),
         ROW(DrugHistory, isTakingBabds, betaBlockers), ROW(DrugHistory, isTakingAdds, antidiabetics),
         ROW(DrugHistory, isTakingPids, positiveInotropes), ROW(DrugHistory, isTakingAgds, antianginals),
         ROW(DrugHistory, isTakingAtds, antithrombotics)},
        ROW(DrugHistory, neverTakeDrugs, neverTakeDrugs),
        {}};
    return table;
}

template <>
const Table<Ctd>& tableOf() {
    static const Table<Ctd> table{{ROW(Ctd, isHavingCtdAlf, ctdLiver), ROW(Ctd, isHavingCtdRdf, ctdRenal),
                                   ROW(Ctd, isHavingCtdCdf, ctdCardiac), ROW(Ctd, isHavingCtdApf, ctdPulmonary),
                                   ROW(Ctd, isHavingCtdE, ctdOedema), ROW(Ctd, isHavingCtdGr, ctdGastrointestinal)},
                                  ROW(Ctd, neverHaveCtd, neverHaveCtd),
                                  {}};
    return table;
}

template <>
const Table<Mah>& tableOf() {
    static const Table<Mah> table{
        {ROW(Mah, isHavingMahPcs, mahPenicillins), ROW(Mah, isHavingMahCps, mahCephalosporins),
         ROW(Mah, isHavingMahSfs, mahSulfonamides), ROW(Mah, isHavingMahAs, mahAspirin),
         ROW(Mah, isHavingMahAls, mahAllopurinol)},
        ROW(Mah, neverHaveMah, neverHaveMah),
        {}};
    return table;
}

template <>
const Table<Dm>& tableOf() {
    // Type 1 excludes the three other kinds, but each of those clears only type 1. With
    // isHavingDm2 and isHavingDmG at 1, setting isHavingDm1 to 1 turns both to 0, while setting
    // isHavingDmS to 1 leaves both standing. The family history takes no part.
    static const Table<Dm> table{
        {ROW(Dm, isHavingDmFhod, dmFamilyHistory), ROW(Dm, isHavingDm1, dmType1), ROW(Dm, isHavingDm2, dmType2),
         ROW(Dm, isHavingDmG, dmGestational), ROW(Dm, isHavingDmS, dmSpecial)},
        ROW(Dm, neverHaveDm, neverHaveDm),
        {{"isHavingDm1", {"isHavingDm2", "isHavingDmG", "isHavingDmS"}},
         {"isHavingDm2", {"isHavingDm1"}},
         {"isHavingDmG", {"isHavingDm1"}},
         {"isHavingDmS", {"isHavingDm1"}}}};
    return table;
}

template <>
const Table<Gdc>& tableOf() {
    static const Table<Gdc> table{{ROW(Gdc, isHavingGdcDn, gdcNephropathy), ROW(Gdc, isHavingGdcDr, gdcRetinopathy),
                                   ROW(Gdc, isHavingGdcDf, gdcFoot), ROW(Gdc, isHavingGdcDci, gdcInfection),
                                   ROW(Gdc, isHavingGdcPsd, gdcSensoryDisorder)},
                                  ROW(Gdc, neverHaveGdc, neverHaveGdc),
                                  {}};
    return table;
}

template <>
const Table<Htn>& tableOf() {
    // Primary and secondary exclude each other through two entries; the family history can stand
    // beside either.
    static const Table<Htn> table{{ROW(Htn, isHavingHtnP, htnPrimary), ROW(Htn, isHavingHtnS, htnSecondary),
                                   ROW(Htn, isHavingHtnFfoh, htnFamilyHistory)},
                                  ROW(Htn, neverHaveHtn, neverHaveHtn),
                                  {{"isHavingHtnP", {"isHavingHtnS"}}, {"isHavingHtnS", {"isHavingHtnP"}}}};
    return table;
}

template <>
const Table<Htnc>& tableOf() {
    static const Table<Htnc> table{
        {ROW(Htnc, isHavingHtncHe, htncEncephalopathy), ROW(Htnc, isHavingHtncAaad, htncArteriosclerosis),
         ROW(Htnc, isHavingHtncHrd, htncRenalDamage), ROW(Htnc, isHavingHtncRaafc, htncRetinal)},
        ROW(Htnc, neverHaveHtnc, neverHaveHtnc),
        {}};
    return table;
}

template <>
const Table<Cd>& tableOf() {
    static const Table<Cd> table{
        {ROW(Cd, isHavingCdTia, cdAngina), ROW(Cd, isHavingCdHf, cdHeartFailure),
         ROW(Cd, isHavingCdMi, cdMyocardialInfarction), ROW(Cd, isHavingCdOhd, cdOtherHeartDisease),
         ROW(Cd, isHavingCdFhoa, cdFamilyHistory), ROW(Cd, isHavingCdHs, cdHaemorrhagicStroke),
         ROW(Cd, isHavingCdCah, cdIschaemicStroke), ROW(Cd, isHavingCdFhos, cdStrokeFamilyHistory)},
        ROW(Cd, neverHaveCd, neverHaveCd),
        {{"isHavingCdTia", {"isHavingCdHf"}}, {"isHavingCdHf", {"isHavingCdTia"}}}};
    return table;
}

template <>
const Table<Abl>& tableOf() {
    static const Table<Abl> table{
        {ROW(Abl, isHavingAbl, abnormalBloodLipid)}, ROW(Abl, neverHaveAbl, neverHaveAbl), {}};
    return table;
}

#undef ROW

// The row of the key, the never row included; none for another key.
template <class Item>
const Row<Item>* rowOf(std::string_view key) {
    const Table<Item>& table = tableOf<Item>();
    if (key == table.never.key) return &table.never;
    for (const Row<Item>& row : table.conditions) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

// Points into the static table instead of copying rows. getKeys, toDictionary and getSummary all
// walk this list, so a key added to the table reaches all three.
template <class Item>
std::vector<const Row<Item>*> displayRows() {
    const Table<Item>& table = tableOf<Item>();
    std::vector<const Row<Item>*> rows;
    for (const Row<Item>& row : table.conditions) rows.push_back(&row);
    rows.push_back(&table.never);
    return rows;
}

std::string joinedOrNone(const std::vector<std::string>& texts) {
    if (texts.empty()) return TextConstants::none();
    std::string joined;
    for (const std::string& text : texts) {
        if (!joined.empty()) joined += "，";
        joined += text;
    }
    return joined;
}

struct Level {
    std::string_view key;
    std::int64_t level;
    Text name;
};
const Level kLevels[] = {
    {"labourLevel1", 1, &TextConstants::bedRest},
    {"labourLevel2", 2, &TextConstants::lightLabour},
    {"labourLevel3", 3, &TextConstants::moderateLabour},
    {"labourLevel4", 4, &TextConstants::heavyLabour},
};

const Level* levelOfKey(std::string_view key) {
    for (const Level& level : kLevels) {
        if (level.key == key) return &level;
    }
    return nullptr;
}

}  // namespace

template <class Item>
std::vector<std::string> FlagCategory<Item>::getKeys() const {
    std::vector<std::string> keys;
    for (const Row<Item>* row : displayRows<Item>()) keys.emplace_back(row->key);
    return keys;
}

template <class Item>
std::optional<std::int64_t> FlagCategory<Item>::getValue(const std::string& key) const {
    const Row<Item>* row = rowOf<Item>(key);
    // An empty result means either an unknown key or a flag that holds no value; the caller cannot
    // tell them apart.
    return row ? (*item_).*(row->field) : std::nullopt;
}

template <class Item>
std::string FlagCategory<Item>::getName(const std::string& key) const {
    const Row<Item>* row = rowOf<Item>(key);
    return row ? row->name() : std::string();
}

// Writes the flag with its exclusions, then derives the never flag, then marks the item. The
// derivation must follow the writes because it reads their result. For Htn with isHavingHtnP at 1
// and the other conditions at 0, setting isHavingHtnS to 1 clears isHavingHtnP and leaves
// neverHaveHtn at 0; setting isHavingHtnS back to 0 leaves all three conditions at 0, so
// neverHaveHtn becomes 1.
template <class Item>
void FlagCategory<Item>::setValue(const std::string& key, std::int64_t value) {
    const Table<Item>& table = tableOf<Item>();
    Item& item = *item_;
    if (key == table.never.key) {
        // The never key with 0 writes nothing here; the never flag falls when a condition is set
        // to 1.
        if (value == 1) {
            item.*(table.never.field) = 1;
            for (const Row<Item>& row : table.conditions) item.*(row.field) = 0;
        }
    } else if (const Row<Item>* row = rowOf<Item>(key)) {
        item.*(row->field) = value;
        if (value == 1) {
            for (const Exclusion<Item>& exclusion : table.exclusions) {
                if (exclusion.key != key) continue;
                // The lookup is dereferenced unchecked, so a cleared key must name a row of the
                // same table. The write also turns an unset flag into 0, which is then sent.
                for (std::string_view cleared : exclusion.cleared) item.*(rowOf<Item>(cleared)->field) = 0;
            }
        }
    }
    // An unset flag equals neither 0 nor 1. With one condition at 0 and the rest unset, both tests
    // fail and the never flag keeps its value.
    const bool allNo = std::all_of(table.conditions.begin(), table.conditions.end(),
                                   [&item](const Row<Item>& row) { return item.*(row.field) == 0; });
    const bool anyYes = std::any_of(table.conditions.begin(), table.conditions.end(),
                                    [&item](const Row<Item>& row) { return item.*(row.field) == 1; });
    if (allNo) item.*(table.never.field) = 1;
    if (anyYes) item.*(table.never.field) = 0;
    item.flag = true;
}

template <class Item>
std::shared_ptr<HealthDetail> FlagCategory<Item>::copy() const {
    // The item itself is duplicated, so edits of the copy do not reach the profile. With the flag
    // lowered, the copy sends nothing until its setValue is called.
    auto copied = std::make_shared<Item>(*item_);
    copied->flag = false;
    return std::make_shared<FlagCategory<Item>>(copied);
}

template <class Item>
FormDictionary FlagCategory<Item>::toDictionary() const {
    FormDictionary dictionary;
    if (!item_->flag) return dictionary;
    for (const Row<Item>* row : displayRows<Item>()) {
        // Flags at 0 are sent too, which is how a cleared condition gets into the request; unset
        // ones are skipped.
        if (const Flag& value = (*item_).*(row->field)) dictionary.emplace(std::string(row->key), FormValue(*value));
    }
    return dictionary;
}

template <class Item>
std::string FlagCategory<Item>::getSummary() const {
    std::vector<std::string> texts;
    for (const Row<Item>* row : displayRows<Item>()) {
        if ((*item_).*(row->field) == 1) texts.push_back(row->name());
    }
    return joinedOrNone(texts);
}

// The member functions are defined in this source file, so a category needs its instantiation here
// to match the extern template in the header. A new one also needs its table above.
template class FlagCategory<DrinkSmoke>;
template class FlagCategory<Device>;
template class FlagCategory<DrugHistory>;
template class FlagCategory<Ctd>;
template class FlagCategory<Mah>;
template class FlagCategory<Dm>;
template class FlagCategory<Gdc>;
template class FlagCategory<Htn>;
template class FlagCategory<Htnc>;
template class FlagCategory<Cd>;
template class FlagCategory<Abl>;

std::vector<std::string> LabourLevelCategory::getKeys() const {
    std::vector<std::string> keys;
    for (const Level& level : kLevels) keys.emplace_back(level.key);
    return keys;
}

std::optional<std::int64_t> LabourLevelCategory::getValue(const std::string& key) const {
    const Level* level = levelOfKey(key);
    // Presents the one level as four flags, of which at most one is 1. An unset level equals no
    // entry, so every key then gives 0.
    return level && item_->labourLevel == level->level ? 1 : 0;
}

std::string LabourLevelCategory::getName(const std::string& key) const {
    const Level* level = levelOfKey(key);
    return level ? level->name() : std::string();
}

void LabourLevelCategory::setValue(const std::string& key, std::int64_t value) {
    const Level* level = levelOfKey(key);
    // A level can be replaced but not cleared: 0 for the current level's key is ignored.
    if (value != 1 || !level) return;
    // Choosing the current level again must not mark the item, or an unchanged level would be
    // sent.
    if (item_->labourLevel == level->level) return;
    item_->labourLevel = level->level;
    item_->flag = true;
}

std::shared_ptr<HealthDetail> LabourLevelCategory::copy() const {
    auto copied = std::make_shared<LabourLevel>(*item_);
    copied->flag = false;
    return std::make_shared<LabourLevelCategory>(copied);
}

FormDictionary LabourLevelCategory::toDictionary() const {
    if (!item_->flag || !item_->labourLevel) return {};
    return {{"labourLevel", FormValue(*item_->labourLevel)}};
}

std::string LabourLevelCategory::getSummary() const {
    for (const Level& level : kLevels) {
        // A missing level, or one outside 1 to 4, matches no entry and ends in the none text.
        if (item_->labourLevel == level.level) return level.name();
    }
    return TextConstants::none();
}

}  // namespace health
