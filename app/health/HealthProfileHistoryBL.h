#pragma once
// The business logic of the measurement history over the shared
// HealthProfileHistoryEngine: it makes itself the engine's delegate before
// each request and passes the results on to its delegate.

#include "app/core/BaseBL.h"
#include "app/health/HealthProfileHistoryEngine.h"

#include <memory>

class HealthProfileHistoryBLDelegate {
public:
    virtual ~HealthProfileHistoryBLDelegate() = default;
    virtual void listHealthProfileHistoryModelFinished(const ModelList<HealthProfileHistoryModel>& list) { (void)list; }
    virtual void saveHealthProfileHistoryFinished(const std::string& id, const HealthHistoryEntry& entry) {
        (void)id;
        (void)entry;
    }
    virtual void deleteHealthProfileHistoryFinished(const HealthHistoryEntry& entry) { (void)entry; }
};

class HealthProfileHistoryBL : public BaseBL,
                               public HealthProfileHistoryEngineDelegate,
                               public std::enable_shared_from_this<HealthProfileHistoryBL> {
public:
    std::shared_ptr<HealthProfileHistoryBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<HealthProfileHistoryBLDelegate> delegate) { delegate_ = std::move(delegate); }

    // The list and the add answer whether they were sent (not without a
    // stored current patient).
    bool listHealthProfileHistoryModel(std::int64_t type);
    bool saveHealthProfileHistory(std::int64_t type, const HealthHistoryEntry& entry);
    void deleteHealthProfileHistory(const HealthHistoryEntry& entry);

    void listHealthProfileHistoryModelFinished(const ModelList<HealthProfileHistoryModel>& list) override;
    void saveHealthProfileHistoryFinished(const std::string& id, const HealthHistoryEntry& entry) override;
    void deleteHealthProfileHistoryFinished(const HealthHistoryEntry& entry) override;

private:
    const std::shared_ptr<HealthProfileHistoryEngine>& engine();

    std::weak_ptr<HealthProfileHistoryBLDelegate> delegate_;
};
