#pragma once
// The REST engine of the measurement history of the current member's patient
// (MemberInfo): list the entries of one type (GET
// /profiles/healthHistorys?patientId=&type=), add one (POST with
// "patientId", "employeeUserId" when stored, "value", "type" and
// "createDate", 14 digits of local time) and delete one (DELETE
// /profiles/healthHistorys?id=). An add and a delete carry the entry they
// are about, and their reply names it, so a reply reaches the entry it
// belongs to however the list has moved. The current patient id is sent as
// it is stored, an empty one too; the list and the add are not sent without
// a stored one and answer whether they were sent.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/HealthModels.h"
#include "app/core/models/ModelList.h"

#include <cstdint>
#include <memory>
#include <string>

using HealthHistoryEntry = std::shared_ptr<HealthProfileHistoryModel>;

class HealthProfileHistoryEngineDelegate {
public:
    virtual ~HealthProfileHistoryEngineDelegate() = default;
    virtual void listHealthProfileHistoryModelFinished(const ModelList<HealthProfileHistoryModel>& list) = 0;
    // The new entry's id (empty when the reply has none) and the entry saved.
    virtual void saveHealthProfileHistoryFinished(const std::string& id, const HealthHistoryEntry& entry) = 0;
    virtual void deleteHealthProfileHistoryFinished(const HealthHistoryEntry& entry) = 0;
};

class HealthProfileHistoryEngine : public DelegatingEngine<HealthProfileHistoryEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<HealthProfileHistoryEngine>& sharedInstance();

    bool listHealthProfileHistoryModel(std::int64_t type);
    // Saves the entry's value under the type.
    bool saveHealthProfileHistory(std::int64_t type, const HealthHistoryEntry& entry);
    // Names the entry's id as it is (empty when its add reply gave none).
    void deleteHealthProfileHistory(const HealthHistoryEntry& entry);
};
