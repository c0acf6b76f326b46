#pragma once
// The staff of the signed-in staff member's branch store: GET
// /employees/infos/base with UserInfo.branchStoreId and the five most used.
// An empty branch store id is sent as it is; without one nothing is sent. A refused or failed request shows
// its toast and reaches nobody.

#include "app/core/BaseBL.h"
#include "app/core/DelegatingEngine.h"
#include "app/core/models/AccountModels.h"
#include "app/core/models/ModelList.h"

#include <memory>

class EmployeeBaseInfoEngineDelegate {
public:
    virtual ~EmployeeBaseInfoEngineDelegate() = default;
    // The store's employees, then the most used of them, each in reply order.
    virtual void listEmployeeBaseInfoFinished(const ModelList<EmployeeBaseInfoModel>& employeeList,
                                              const ModelList<EmployeeBaseInfoModel>& mostUsedList) = 0;
};

using EmployeeBaseInfoBLDelegate = EmployeeBaseInfoEngineDelegate;

class EmployeeBaseInfoEngine : public DelegatingEngine<EmployeeBaseInfoEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;
    static const std::shared_ptr<EmployeeBaseInfoEngine>& sharedInstance();

    void listEmployeeBaseInfo();
};

// The business logic the employee list asks: forwards to the shared engine
// and hands the lists on to its delegate.
class EmployeeBaseInfoBL : public BaseBL,
                           public EmployeeBaseInfoEngineDelegate,
                           public std::enable_shared_from_this<EmployeeBaseInfoBL> {
public:
    std::shared_ptr<EmployeeBaseInfoBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<EmployeeBaseInfoBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listMemberBaseInfo();
    void listEmployeeBaseInfoFinished(const ModelList<EmployeeBaseInfoModel>& employeeList,
                                      const ModelList<EmployeeBaseInfoModel>& mostUsedList) override;

private:
    std::weak_ptr<EmployeeBaseInfoBLDelegate> delegate_;
};
