#pragma once
// The business logic of the points screen: hands each request to the shared
// points engine with itself as the asker and passes every result on unchanged.

#include "app/core/BaseBL.h"
#include "app/income/PointEngine.h"

#include <memory>

using PointBLDelegate = PointEngineDelegate;

class PointBL : public BaseBL, public PointEngineDelegate, public std::enable_shared_from_this<PointBL> {
public:
    static std::shared_ptr<PointBL> make() { return std::shared_ptr<PointBL>(new PointBL()); }

    std::shared_ptr<PointBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PointBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listEmployeePoint(const std::string& userId, std::int64_t currentPage, std::int64_t size);
    void listMemberPoint(const std::string& userId, std::int64_t currentPage, std::int64_t size);
    void getEmployeeTotalPoint(const std::string& userId);
    void getMemberTotalPoint(const std::string& userId);

    void listEmployeePointFinished(const ModelList<PointModel>& points, const Page& page) override;
    void listMemberPointFinished(const ModelList<PointModel>& points, const Page& page) override;
    void getEmployeeTotalPointFinished(std::int64_t total, std::int64_t canSettle) override;
    void getMemberTotalPointFinished(std::int64_t total) override;

private:
    PointBL() = default;
    // The shared engine, with this object as the asker of the next request.
    PointEngine& engine();

    std::weak_ptr<PointBLDelegate> delegate_;
};
