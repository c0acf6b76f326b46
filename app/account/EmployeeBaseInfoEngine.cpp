/*
 * Fetches the employees of the current branch store together with a list of the most used ones,
 * and relays both to a delegate. The BL claims the shared engine's delegate role, the engine sends
 * the request, and the parsed pair travels back through both as two separate lists.
 */
#include "app/account/EmployeeBaseInfoEngine.h"

#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"

namespace {
const char* const kPath = "/employees/infos/base";
}

const std::shared_ptr<EmployeeBaseInfoEngine>& EmployeeBaseInfoEngine::sharedInstance() {
    static const std::shared_ptr<EmployeeBaseInfoEngine> instance =
        std::make_shared<EmployeeBaseInfoEngine>(HOST_NAME());
    return instance;
}

void EmployeeBaseInfoEngine::listEmployeeBaseInfo() {
    auto branchStoreId = UserInfo::sharedInstance().branchStoreId();
    // Without a branch store there is nothing to ask for: no request goes out and no callback
    // follows.
    if (!branchStoreId) return;
    // The parser returns both lists as one pair while the delegate method takes two arguments, so
    // a lambda splits them where the other engines pass a method pointer.
    send({.path = kPath, .parameters = {{"branchStoreId", *branchStoreId}, {"mostUsedSize", "5"}}},
         ResponseParser::parseEmployeeBaseInfoList, [](EmployeeBaseInfoEngineDelegate& delegate, const auto& lists) {
             delegate.listEmployeeBaseInfoFinished(lists.first, lists.second);
         });
}

// Despite the method's name the request is for employees, and its answer arrives in
// listEmployeeBaseInfoFinished.
void EmployeeBaseInfoBL::listMemberBaseInfo() {
    const auto& engine = EmployeeBaseInfoEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->listEmployeeBaseInfo();
}

void EmployeeBaseInfoBL::listEmployeeBaseInfoFinished(const ModelList<EmployeeBaseInfoModel>& employeeList,
                                                      const ModelList<EmployeeBaseInfoModel>& mostUsedList) {
    if (auto delegate = this->delegate()) delegate->listEmployeeBaseInfoFinished(employeeList, mostUsedList);
}
