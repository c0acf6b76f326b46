#pragma once
// The drug library index: the library (sorted by pinyin) in runs of the same
// first letter, one section per run in list order; a drug with an empty name
// goes under "#".

#include "app/core/models/MedicationModels.h"
#include "app/core/models/ModelList.h"

#include <map>
#include <string>
#include <vector>

namespace medication {

struct DrugSections {
    std::vector<std::string> sectionTitles;
    std::map<std::string, ModelList<DrugModel>> dictData;
};

DrugSections buildDrugSections(const ModelList<DrugModel>& library);

}  // namespace medication
