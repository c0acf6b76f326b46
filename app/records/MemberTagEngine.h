#pragma once
// The requests of a member's tags:
//   GET    /tags/patientTags/patient?patientId=&branchStoreId=            the changeable and the fixed tags
//   POST   /tags/patientTags/patient (patientId, branchStoreId, tagName)  set a tag
//   DELETE /tags/patientTags/patient?patientId=&branchStoreId=&tagName=   clear a tag
// One shared engine; the business logic that asked last is its delegate.
// The tag name travels as one query item or form value, so a name holding
// "&", "=" or "+" reaches the server whole. A failed request ends with its
// toast and reaches nobody.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/MemberModels.h"

#include <memory>
#include <string>

namespace records {

class MemberTagEngineDelegate {
public:
    virtual ~MemberTagEngineDelegate() = default;
    virtual void listMemberTagModelFinished(const ModelList<MemberTagModel>& changeable,
                                            const ModelList<MemberTagModel>& fixed) = 0;
    virtual void saveMemberTagModelFinished() = 0;
    virtual void deleteMemberTagModelFinished() = 0;
};

class MemberTagEngine : public DelegatingEngine<MemberTagEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<MemberTagEngine>& sharedInstance();

    void listMemberTagModel(const std::string& patientId, const std::string& branchStoreId);
    void saveMemberTagModel(const std::string& patientId, const std::string& branchStoreId, const std::string& tagName);
    void deleteMemberTagModel(const std::string& patientId, const std::string& branchStoreId,
                              const std::string& tagName);
};

}  // namespace records
