#pragma once
// The current member's medication list (MemberInfo's current patient):
//   GET    /drugs/patientDrugs?patientId=&isDesc=true   the entries, newest first
//   POST   /drugs/patientDrugs                          a new entry; answers "patientDrugId"
//   PUT    /drugs/patientDrugs                          a changed entry
//   DELETE /drugs/patientDrugs?patientDrugId=           an entry
// Each reply goes to the business logic that sent the request.

#include "app/core/BaseEngine.h"
#include "app/core/PublicResponseParams.h"
#include "app/core/RequestFailureDelegate.h"
#include "app/core/models/MedicationModels.h"
#include "app/core/models/ModelList.h"

#include <memory>
#include <string>

namespace medication {

class MemberDrugEngineDelegate : public RequestFailureDelegate {
public:
    virtual void listMemberDrugModelFinished(const ModelList<MemberDrugModel>& list) = 0;
    virtual void saveMemberDrugModelFinished(const std::string& patientDrugId) = 0;
    virtual void updateMemberDrugModelFinished(const PublicResponseParams& reply) = 0;
    virtual void deleteMemberDrugModelFinished(const PublicResponseParams& reply) = 0;
};

class MemberDrugEngine : public BaseEngine {
public:
    using BaseEngine::BaseEngine;
    using Requester = std::weak_ptr<MemberDrugEngineDelegate>;

    static const std::shared_ptr<MemberDrugEngine>& sharedInstance();

    void listMemberDrugModel(Requester requester);
    // The body is the record's toDictionary() at the time of the call.
    void saveMemberDrugModel(const MemberDrugModel& record, Requester requester);
    void updateMemberDrugModel(const MemberDrugModel& record, Requester requester);
    void deleteMemberDrugModel(const std::string& patientDrugId, Requester requester);
};

}  // namespace medication
