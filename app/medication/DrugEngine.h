#pragma once
// The drug library's download: GET /drugs/libs/drugs?version=yyyyMMdd answers
// the drugs added or changed after that day and the server's
// "currentVersion" ("yyyy-MM-dd"); error 4210 ("已经是最新版本") says that
// nothing changed and is handed on like a reply without drugs. Each reply
// goes to the business logic that sent the request.

#include "app/core/BaseEngine.h"
#include "app/core/models/MedicationModels.h"
#include "app/core/models/ModelList.h"

#include <memory>
#include <string>

namespace medication {

class DrugEngineDelegate {
public:
    virtual ~DrugEngineDelegate() = default;
    virtual void listDrugFinished(const ModelList<DrugModel>& drugs, const std::string& version) = 0;
};

class DrugEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;

    static const std::shared_ptr<DrugEngine>& sharedInstance();

    void listDrug(std::weak_ptr<DrugEngineDelegate> requester);
};

}  // namespace medication
