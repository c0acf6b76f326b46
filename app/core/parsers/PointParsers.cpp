// Points records, missions, the income summary and the payout methods.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"

namespace {

// Reads points records, missions, the income summary and the payout methods. Employee and patient
// points have the same record layout, so both parsers pass their own list key to this helper,
// which returns the records together with the page read from the same reply. Missions and payout
// methods are plain list walks, while the income summary is a single model filled from the top
// level of the reply.
PagedList<PointModel> parsePointList(const JsonValue& reply, std::string_view listKey) {
    Page page = ResponseParser::parsePage(reply);
    auto records = walkList<PointModel>(reply[listKey], [](PointModel& record, const JsonValue& item) {
        record.userId = item["userId"].stringValue();
        record.createDate = item["createDate"].stringValue();
        record.content = item["content"].stringValue();
        record.status = item["status"].integerValue();
        record.point = item["point"].integerValue();
        record.type = item["type"].integerValue();
    });
    return {std::move(records), page};
}

}  // namespace

// Differs from the patient version in the list key alone; a change to the fields in parsePointList
// affects both.
PagedList<PointModel> ResponseParser::parseEmployeePointList(const JsonValue& reply) {
    return parsePointList(reply, "employeePointList");
}

PagedList<PointModel> ResponseParser::parsePatientPointList(const JsonValue& reply) {
    return parsePointList(reply, "patientPointList");
}

ModelList<MissionModel> ResponseParser::parseMissionList(const JsonValue& reply) {
    return walkList<MissionModel>(reply["taskList"], [](MissionModel& mission, const JsonValue& item) {
        // The integer reads accept numbers sent as text, so "20" gives 20, and text that is not a
        // number gives 0.
        mission.point = item["point"].integerValue();
        mission.targetNum = item["targetNum"].integerValue();
        mission.currentNum = item["currentNum"].integerValue();
        mission.content = item["content"].stringValue();
    });
}

// The pointer is never null: a reply with none of these keys still gives a model, with zero
// amounts, an empty account and type 0.
std::shared_ptr<SettlementModel> ResponseParser::parseSettlement(const JsonValue& reply) {
    auto settlement = std::make_shared<SettlementModel>();
    // Read as a double to keep the fraction: 12.5 or "12.5" gives 12.5, where an integer read
    // would give 12.
    settlement->incomeTotal = reply["incomeTotal"].doubleValue();
    settlement->incomePending = reply["incomePending"].doubleValue();
    settlement->account = reply["account"].stringValue();
    settlement->type = reply["type"].integerValue();
    return settlement;
}

// Methods keep the order of the reply, and those not in use are listed as well; isInUse is copied,
// not used as a filter.
ModelList<SettlementMethodModel> ResponseParser::parseSettlementMethodList(const JsonValue& reply) {
    return walkList<SettlementMethodModel>(reply["methodList"],
                                           [](SettlementMethodModel& method, const JsonValue& item) {
                                               method.id = item["id"].stringValue();
                                               method.account = item["account"].stringValue();
                                               method.type = item["type"].integerValue();
                                               method.isInUse = item["isInUse"].integerValue();
                                           });
}
