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
    std::vector<std::pair<std::string, std::shared_ptr<DrugModel>>> keyed;
    keyed.reserve(drugs.size());
    for (auto& drug : drugs) keyed.emplace_back(PinYinUtils::toPinyin(drug->drugName.value_or("")), std::move(drug));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return PinYinUtils::isSortedBefore(a.first, b.first); });
    for (std::size_t i = 0; i < keyed.size(); ++i) drugs[i] = std::move(keyed[i].second);
}

ModelList<DrugModel> mergeDrugLibrary(DrugDao& dao, const ModelList<DrugModel>& reply,
                                      const std::string& currentVersion) {
    if (reply.empty()) return dao.listAll();
    ModelList<DrugModel> merged;
    std::unordered_set<std::string> ids;
    auto take = [&](const std::shared_ptr<DrugModel>& drug) {
        if (ids.insert(drug->drugId.value_or("")).second) merged.push_back(drug);
    };
    for (const auto& drug : reply) take(drug);
    for (const auto& drug : dao.listAll()) take(drug);
    sortByPinyin(merged);
    if (dao.replaceAll(merged)) {
        const std::string compact = DateUtils::toCompactDate(currentVersion);
        if (DateUtils::dateFromString(compact, "yyyyMMdd"))
            platform::NSUserDefaults::standardUserDefaults().setString(compact, kVersionKey);
    }
    return dao.listAll();
}

}  // namespace medication
