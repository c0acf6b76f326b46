#pragma once
// The REST engine of a member's health profile: GET
// /profiles/healthProfiles?patientId=, the case photos (GET
// /images/patients/images?patientId=&type=1) and the save (PUT
// /profiles/healthProfiles with getValueChanged as its form). The patient id
// is sent as it is given, an empty one too; the save is not sent without a
// stored current patient, and answers whether it was sent.

#include "app/core/DelegatingEngine.h"
#include "app/core/PublicResponseParams.h"
#include "app/core/models/HealthModels.h"
#include "app/core/models/ModelList.h"

#include <memory>
#include <string>

class HealthProfileEngineDelegate : public RequestFailureDelegate {
public:
    virtual void listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) = 0;
    virtual void getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) = 0;
    virtual void updateHealthProfileFinished(const PublicResponseParams& reply) = 0;
};

class HealthProfileEngine : public DelegatingEngine<HealthProfileEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<HealthProfileEngine>& sharedInstance();

    void getHealthProfile(const std::string& patientId);
    void listCaseImg(const std::string& patientId);
    // Sends the changed items with the current member's patient id.
    bool updateHealthProfile(const HealthProfileModel& profile);
};
