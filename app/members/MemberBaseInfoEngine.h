#pragma once
// The REST engine of the branch store's member list:
// GET /friends/patients?branchStoreId=, parsed in reply order.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/MemberModels.h"

#include <memory>

class MemberBaseInfoEngineDelegate {
public:
    virtual ~MemberBaseInfoEngineDelegate() = default;
    virtual void listMemberBaseInfoFinished(const ModelList<MemberBaseInfoModel>& list) = 0;
};

class MemberBaseInfoEngine : public DelegatingEngine<MemberBaseInfoEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<MemberBaseInfoEngine>& sharedInstance();

    void listMemberBaseInfo(const std::string& branchStoreId);
};
