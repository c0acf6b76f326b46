/*
 * Makes itself the shared engine's delegate before each request; a result arriving after its own
 * weakly held delegate has gone is dropped.
 */
#include "app/income/MissionBL.h"

void MissionBL::listMission(const std::string& userId) {
    const auto& engine = MissionEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->listMission(userId);
}

void MissionBL::listMissionFinished(const ModelList<MissionModel>& missions) {
    if (auto delegate = this->delegate()) delegate->listMissionFinished(missions);
}
