/*
 * Combines downloaded drugs with the stored ones and records how recent the library is. A merge
 * collects the reply's ids, reads the other rows, sorts both together, drops repeated ids and has
 * the DAO replace the table. Only after that does the version advance, and the next request sends
 * it through drugLibraryVersion.
 */
#include "app/medication/DrugLibrary.h"

#include "app/ui/util/DateUtils.h"
#include "app/ui/util/PinYinUtils.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

namespace medication {

namespace {

constexpr const char* kVersionKey = "DRUG_LIB_VERSION";

}  // namespace

// An unreadable plist, a root that is no dictionary, or a key that is missing or not a string ends
// in the empty version.
std::string drugLibraryVersion() {
    if (auto stored = platform::NSUserDefaults::standardUserDefaults().stringForKey(kVersionKey)) return *stored;
    if (auto file = platform::NSBundle::mainBundle().pathForResource("DBConfig", "plist")) {
        if (auto config = platform::PropertyList::read(*file); config && config->dictionary()) {
            auto found = config->dictionary()->find(kVersionKey);
            if (found != config->dictionary()->end() && found->second.string()) return *found->second.string();
        }
    }
    return "";
}

void sortByPinyin(ModelList<DrugModel>& drugs) {
    struct Keyed {
        std::string key;
        bool ascii;
        std::shared_ptr<DrugModel> drug;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(drugs.size());
    // The pointers move into keyed and return after the sort, so drugs holds null pointers in
    // between and must not be read there.
    for (auto& drug : drugs) {
        std::string key = PinYinUtils::toPinyin(drug->drugName.value_or(""));
        const bool ascii =
            std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        keyed.push_back({std::move(key), ascii, std::move(drug)});
    }
    // Two ASCII keys compare byte by byte, as isSortedBefore would after looking at both again.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.ascii && b.ascii ? a.key < b.key : PinYinUtils::isSortedBefore(a.key, b.key);
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) drugs[i] = std::move(keyed[i].drug);
}

ModelList<DrugModel> mergeDrugLibrary(DrugDao& dao, const ModelList<DrugModel>& reply,
                                      const std::string& currentVersion) {
    if (reply.empty()) return dao.listAll();
    std::unordered_set<std::string> ids;
    ids.reserve(reply.size());
    for (const auto& drug : reply) ids.insert(drug->drugId.value_or(""));
    // The rows the reply replaces are not read back at all.
    const auto kept = dao.listAllExcept(ids);
    // The two parts share no id, so any repeats left come from within the reply.
    ModelList<DrugModel> sorted = reply;
    sorted.insert(sorted.end(), kept.begin(), kept.end());
    sortByPinyin(sorted);
    // Of the reply's copies of one drug id, the one that sorts first.
    ModelList<DrugModel> merged;
    merged.reserve(sorted.size());
    ids.clear();
    // For sorted ids 7, 9, 7 the set accepts the first 7 and the 9 and refuses the last 7, leaving
    // two drugs. The table's UNIQUE drug_id would otherwise reject the whole replacement.
    for (const auto& drug : sorted) {
        if (ids.insert(drug->drugId.value_or("")).second) merged.push_back(drug);
    }
    if (!dao.replaceAll(merged)) return dao.listAll();
    const std::string compact = DateUtils::toCompactDate(currentVersion);
    // A version that does not parse as a date is not stored; the old one stays and the next
    // request starts from the same day.
    if (DateUtils::dateFromString(compact, "yyyyMMdd"))
        platform::NSUserDefaults::standardUserDefaults().setString(compact, kVersionKey);
    // The table now holds exactly these rows, in this order.
    return merged;
}

}  // namespace medication
