/*
 * Relays measurement history requests down to the shared engine and its replies up to a weakly
 * held delegate, without altering either.
 */
#include "app/health/HealthProfileHistoryBL.h"

// Requests must go through here, since the shared engine may still point at another object.
// weak_from_this gives an empty pointer unless a shared_ptr owns this object, so create it with
// make_shared.
const std::shared_ptr<HealthProfileHistoryEngine>& HealthProfileHistoryBL::engine() {
    const auto& engine = HealthProfileHistoryEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    return engine;
}

bool HealthProfileHistoryBL::listHealthProfileHistoryModel(std::int64_t type) {
    return engine()->listHealthProfileHistoryModel(type);
}

bool HealthProfileHistoryBL::saveHealthProfileHistory(std::int64_t type, const HealthHistoryEntry& entry) {
    return engine()->saveHealthProfileHistory(type, entry);
}

void HealthProfileHistoryBL::deleteHealthProfileHistory(const HealthHistoryEntry& entry) {
    engine()->deleteHealthProfileHistory(entry);
}

void HealthProfileHistoryBL::listHealthProfileHistoryModelFinished(const ModelList<HealthProfileHistoryModel>& list) {
    // The locked pointer keeps the delegate alive during the call; if it is already gone, the
    // reply is dropped.
    if (auto delegate = this->delegate()) delegate->listHealthProfileHistoryModelFinished(list);
}

void HealthProfileHistoryBL::saveHealthProfileHistoryFinished(const std::string& id, const HealthHistoryEntry& entry) {
    if (auto delegate = this->delegate()) delegate->saveHealthProfileHistoryFinished(id, entry);
}

void HealthProfileHistoryBL::deleteHealthProfileHistoryFinished(const HealthHistoryEntry& entry) {
    if (auto delegate = this->delegate()) delegate->deleteHealthProfileHistoryFinished(entry);
}
