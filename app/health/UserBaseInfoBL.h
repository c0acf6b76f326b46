#pragma once
// The business logic of a patient's base information: reads it into a
// UserBaseInfoModel ("sex" 0 and "birthday" empty when missing, the age only
// for a birthday that is a date) and saves gender and birthday. A failed
// request ends with its toast: the delegate hears nothing of it.

#include "app/core/BaseBL.h"
#include "app/health/UserBaseInfoEngine.h"

#include <memory>
#include <string>

class UserBaseInfoBLDelegate {
public:
    virtual ~UserBaseInfoBLDelegate() = default;
    virtual void getUserBaseInfoFinished(const UserBaseInfoModel& userBaseInfo) { (void)userBaseInfo; }
    virtual void updateUserBaseInfoFinished() {}
};

class UserBaseInfoBL : public BaseBL,
                       public UserBaseInfoEngineDelegate,
                       public std::enable_shared_from_this<UserBaseInfoBL> {
public:
    std::shared_ptr<UserBaseInfoBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UserBaseInfoBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getUserBaseInfo(const std::string& patientId);
    void updateUserBaseInfo(const std::string& patientId, const UserBaseInfoModel& userBaseInfo);

    // The model of a read reply.
    static UserBaseInfoModel parseUserBaseInfo(const JsonValue& reply);

    void getUserBaseInfoFinished(const JsonValue& reply) override;
    void updateUserBaseInfoFinished(const JsonValue& reply) override;

private:
    std::weak_ptr<UserBaseInfoBLDelegate> delegate_;
};
