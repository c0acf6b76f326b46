#pragma once
// The business logic of the missions screen: asks the shared engine for the
// staff member's tasks and hands the list on unchanged.

#include "app/core/BaseBL.h"
#include "app/income/MissionEngine.h"

#include <memory>
#include <string>

using MissionBLDelegate = MissionEngineDelegate;

class MissionBL : public BaseBL, public MissionEngineDelegate, public std::enable_shared_from_this<MissionBL> {
public:
    static std::shared_ptr<MissionBL> make() { return std::shared_ptr<MissionBL>(new MissionBL()); }

    std::shared_ptr<MissionBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MissionBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listMission(const std::string& userId);
    void listMissionFinished(const ModelList<MissionModel>& missions) override;

private:
    MissionBL() = default;
    std::weak_ptr<MissionBLDelegate> delegate_;
};
