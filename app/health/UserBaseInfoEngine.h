#pragma once
// The REST engine of a patient's base information: GET
// /profiles/healthProfiles/baseInfos and PUT /profiles/healthProfiles with
// "patientId", "updateTime" (now, 14 digits), and "sex" and "birthday" when
// the model holds them. Refused or failed requests show their toast and
// reach nobody.

#include "app/core/DelegatingEngine.h"
#include "app/health/UserBaseInfoModel.h"

#include <memory>
#include <string>

class UserBaseInfoEngineDelegate {
public:
    virtual ~UserBaseInfoEngineDelegate() = default;
    virtual void getUserBaseInfoFinished(const JsonValue& reply) = 0;
    virtual void updateUserBaseInfoFinished(const JsonValue& reply) = 0;
};

class UserBaseInfoEngine : public DelegatingEngine<UserBaseInfoEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<UserBaseInfoEngine>& sharedInstance();

    void getUserBaseInfo(const std::string& patientId);
    void updateUserBaseInfo(const std::string& patientId, const UserBaseInfoModel& userBaseInfo);
};
