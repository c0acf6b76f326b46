#pragma once
// The business logic of a member's health profile over the shared
// HealthProfileEngine: it makes itself the engine's delegate before each
// request and passes the results, and failures, on to its own delegate.

#include "app/core/BaseBL.h"
#include "app/health/HealthProfileEngine.h"

#include <memory>
#include <string>

class HealthProfileBLDelegate : public RequestFailureDelegate {
public:
    virtual void listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) { (void)caseImgs; }
    virtual void getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) { (void)profile; }
    virtual void updateHealthProfileFinished(const PublicResponseParams& reply) { (void)reply; }
};

class HealthProfileBL : public BaseBL,
                        public HealthProfileEngineDelegate,
                        public std::enable_shared_from_this<HealthProfileBL> {
public:
    std::shared_ptr<HealthProfileBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<HealthProfileBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getHealthProfile(const std::string& patientId);
    void listCaseImgModel(const std::string& patientId);
    // Whether the save was sent (not without a stored current patient).
    bool updateHealthProfile(const HealthProfileModel& profile);

    void listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) override;
    void getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) override;
    void updateHealthProfileFinished(const PublicResponseParams& reply) override;
    void requestFailed(const ReplyFailure& failure) override;

private:
    const std::shared_ptr<HealthProfileEngine>& engine();

    std::weak_ptr<HealthProfileBLDelegate> delegate_;
};
