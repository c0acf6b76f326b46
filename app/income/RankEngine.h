#pragma once
// The REST engine of the rankings: for one period ("month", "week", "day"),
// the statistics of every branch store ("/stat/branchStore") or staff member
// ("/stat/employee") as a ranked list, with the place of the signed-in staff
// member's own store or own place ("rank"). Each reply goes to the delegate
// that was set when its request was sent.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/ModelList.h"
#include "app/core/models/PointModels.h"

#include <cstdint>
#include <memory>
#include <string>

class RankEngineDelegate {
public:
    virtual ~RankEngineDelegate() = default;
    virtual void listStoreNewUserCountRankFinished(const ModelList<StoreRankModel>& list, std::int64_t rank) = 0;
    virtual void listStoreBpUserCountRankFinished(const ModelList<StoreRankModel>& list, std::int64_t rank) = 0;
    virtual void listStoreBsUserCountRankFinished(const ModelList<StoreRankModel>& list, std::int64_t rank) = 0;
    virtual void listEmployeeNewUserCountRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) = 0;
    virtual void listEmployeeBpUserCountRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) = 0;
    virtual void listEmployeeBsUserCountRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) = 0;
    virtual void listEmployeePointRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) = 0;
};

class RankEngine : public DelegatingEngine<RankEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<RankEngine>& sharedInstance();

    void listStoreNewUserCountRank(const std::string& dateMethod);
    void listStoreBpUserCountRank(const std::string& dateMethod);
    void listStoreBsUserCountRank(const std::string& dateMethod);
    void listEmployeePointRank(const std::string& dateMethod);
    void listEmployeeNewUserCountRank(const std::string& dateMethod);
    void listEmployeeBpUserCountRank(const std::string& dateMethod);
    void listEmployeeBsUserCountRank(const std::string& dateMethod);

private:
    template <class Model>
    using Finished = void (RankEngineDelegate::*)(const ModelList<Model>&, std::int64_t);

    void listStoreRank(const std::string& dateMethod, int statType, Finished<StoreRankModel> finished);
    void listEmployeeRank(const std::string& dateMethod, int statType, Finished<EmployeeRankModel> finished);
};
