// The staff list, the qualification-audit record and the featured community
// accounts.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"

namespace {

// Fills one staff record. The two lists below share it, so they read the same keys; a missing or
// null key gives empty text.
void fillEmployee(EmployeeBaseInfoModel& employee, const JsonValue& item) {
    employee.userId = item["userId"].stringValue();
    employee.userName = item["userName"].stringValue();
    employee.realName = item["realName"].stringValue();
    employee.telephone = item["telephone"].stringValue();
    employee.headImg = item["headImg"].stringValue();
}

}  // namespace

// The order of the pair carries the meaning: employeeList first, the most used ones second. The
// lists are walked separately, and no entry is matched between them.
std::pair<ModelList<EmployeeBaseInfoModel>, ModelList<EmployeeBaseInfoModel>> ResponseParser::parseEmployeeBaseInfoList(
    const JsonValue& reply) {
    auto staff = walkList<EmployeeBaseInfoModel>(reply["employeeList"], fillEmployee);
    auto mostUsed = walkList<EmployeeBaseInfoModel>(reply["employeeMostUsedList"], fillEmployee);
    return {std::move(staff), std::move(mostUsed)};
}

// The record is made even when the reply is empty or not an object, with empty texts and 0 for the
// integer fields, so a non-null pointer does not prove that an audit exists.
std::shared_ptr<AuditInfoModel> ResponseParser::parseAuditInfo(const JsonValue& reply) {
    auto audit = std::make_shared<AuditInfoModel>();
    audit->userId = reply["userId"].stringValue();
    audit->realName = reply["realName"].stringValue();
    audit->telephone = reply["telephone"].stringValue();
    audit->branchStoreId = reply["branchStoreId"].stringValue();
    audit->storeName = reply["storeName"].stringValue();
    audit->certificateImgType = reply["certificateImgType"].integerValue();
    audit->certificateImgUrl = reply["certificateImgUrl"].stringValue();
    audit->auditStatus = reply["auditStatus"].integerValue();
    audit->createDate = reply["createDate"].stringValue();
    audit->updateDate = reply["updateDate"].stringValue();
    audit->auditDate = reply["auditDate"].stringValue();
    audit->licensedAuditDate = reply["licensedAuditDate"].stringValue();
    return audit;
}

std::vector<std::string> ResponseParser::parseBigVList(const JsonValue& reply) {
    std::vector<std::string> ids;
    // Ids sent as numbers become decimal text, 1024 giving "1024"; a null element stays in the
    // list as an empty text.
    for (const JsonValue& element : reply["bigVList"].listElements()) ids.push_back(element.stringValue());
    return ids;
}
