/*
 * Hands itself weakly to the shared engine, merges each reply into the stored table and forwards
 * the result while its delegate lives.
 */
#include "app/medication/DrugBL.h"

#include "app/medication/DrugLibrary.h"

namespace medication {

void DrugBL::listDrug() { DrugEngine::sharedInstance()->listDrug(weak_from_this()); }

void DrugBL::listDrugFinished(const ModelList<DrugModel>& drugs, const std::string& version) {
    auto library = mergeDrugLibrary(*DrugDao::sharedInstance(), drugs, version);
    if (auto delegate = delegate_.lock()) delegate->listDrugFinished(library);
}

}  // namespace medication
