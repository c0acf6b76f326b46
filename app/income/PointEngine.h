#pragma once
// The REST engine of the points: the paged history and the total of the
// signed-in staff member ("/points/employees") or of a member
// ("/points/patients"); the staff member's total also tells whether the
// balance may be cashed out. Each reply goes to the delegate that was set when
// its request was sent.

#include "app/core/DelegatingEngine.h"
#include "app/core/models/ModelList.h"
#include "app/core/models/PointModels.h"

#include <cstdint>
#include <memory>
#include <string>

class PointEngineDelegate {
public:
    virtual ~PointEngineDelegate() = default;
    virtual void listEmployeePointFinished(const ModelList<PointModel>& points, const Page& page) = 0;
    virtual void listMemberPointFinished(const ModelList<PointModel>& points, const Page& page) = 0;
    virtual void getEmployeeTotalPointFinished(std::int64_t total, std::int64_t canSettle) = 0;
    virtual void getMemberTotalPointFinished(std::int64_t total) = 0;
};

class PointEngine : public DelegatingEngine<PointEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<PointEngine>& sharedInstance();

    void listEmployeePoint(const std::string& userId, std::int64_t currentPage, std::int64_t size);
    void listMemberPoint(const std::string& userId, std::int64_t currentPage, std::int64_t size);
    void getEmployeeTotalPoint(const std::string& userId);
    void getMemberTotalPoint(const std::string& userId);
};
