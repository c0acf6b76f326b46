/*
 * Requests the task list through one engine shared by all callers, so a caller sets its delegate
 * before asking.
 */
#include "app/income/MissionEngine.h"

#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<MissionEngine>& MissionEngine::sharedInstance() {
    // Built on the first call and kept until the program ends.
    static const std::shared_ptr<MissionEngine> instance = std::make_shared<MissionEngine>(HOST_NAME());
    return instance;
}

void MissionEngine::listMission(const std::string& userId) {
    sendToAsker({.path = "/points/employees/tasks", .parameters = {{"userId", userId}}},
                ResponseParser::parseMissionList, &MissionEngineDelegate::listMissionFinished);
}
