#pragma once
// The REST engine of the staff member's tasks of the month
// ("/points/employees/tasks"). Each reply goes to the delegate that was set
// when its request was sent.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/ModelList.h"
#include "app/core/models/PointModels.h"

#include <memory>
#include <string>

class MissionEngineDelegate {
public:
    virtual ~MissionEngineDelegate() = default;
    virtual void listMissionFinished(const ModelList<MissionModel>& missions) = 0;
};

class MissionEngine : public DelegatingEngine<MissionEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<MissionEngine>& sharedInstance();

    void listMission(const std::string& userId);
};
