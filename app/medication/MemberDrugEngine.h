#pragma once
// The current member's medication list (MemberInfo's current patient):
//   GET    /drugs/patientDrugs?patientId=&isDesc=true   the entries, newest first
//   POST   /drugs/patientDrugs                          a new entry; answers "patientDrugId"
//   PUT    /drugs/patientDrugs                          a changed entry
//   DELETE /drugs/patientDrugs?patientDrugId=           an entry
// The business logic sets itself as the delegate (held weakly) before each
// request; a reply goes to the delegate of the moment it arrives, the one
// that asked last, whichever request that was.

#include "app/core/DelegatingEngine.h"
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

class MemberDrugEngine : public DelegatingEngine<MemberDrugEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<MemberDrugEngine>& sharedInstance();

    void listMemberDrugModel();
    // The body is the record's toDictionary() at the time of the call.
    void saveMemberDrugModel(const MemberDrugModel& record);
    void updateMemberDrugModel(const MemberDrugModel& record);
    void deleteMemberDrugModel(const std::string& patientDrugId);
};

}  // namespace medication
