/*
 * Walks the library once and starts a new title whenever the letter differs from the previous
 * drug's.
 */
#include "app/medication/DrugSections.h"

#include "app/ui/util/PinYinUtils.h"

namespace medication {

DrugSections buildDrugSections(const ModelList<DrugModel>& library) {
    DrugSections sections;
    std::string current;
    for (const auto& drug : library) {
        const std::string name = drug->drugName.value_or("");
        std::string letter = name.empty() ? "" : PinYinUtils::getFirstLetter(name);
        if (letter.empty()) letter = "#";
        // Letters A, A, B give the titles A and B. The letter is never empty here, so the first
        // drug opens one too.
        if (letter != current) {
            sections.sectionTitles.push_back(letter);
            current = letter;
        }
        sections.dictData[letter].push_back(drug);
    }
    return sections;
}

}  // namespace medication
