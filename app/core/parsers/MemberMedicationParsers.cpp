// The branch store's members, a member's medication list and a member's
// measurement history.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"

// Reads members, their medication and their measurement history from replies. Each parser hands
// one list of the reply to walkList, whose lambda copies the fields of an element into a new
// model, in reply order. A missing list gives an empty result, and a missing field gives an empty
// text or zero without dropping the element. Nothing is checked or logged here, so callers see
// those defaults as ordinary values.
ModelList<MemberBaseInfoModel> ResponseParser::parseMemberBaseInfoList(const JsonValue& reply) {
    return walkList<MemberBaseInfoModel>(reply["patientList"], [](MemberBaseInfoModel& member, const JsonValue& item) {
        member.userName = item["userName"].stringValue();
        member.patientName = item["patientName"].stringValue();
    });
}

// Amounts per dose are read as doubles and the counters as integers, so the two groups treat
// fractions differently. Dates and reminder times stay as the text the reply holds; no format is
// checked.
ModelList<MemberDrugModel> ResponseParser::parseMemberDrugList(const JsonValue& reply) {
    // All five dose slots and reminder times are read whatever timesPerDay says.
    return walkList<MemberDrugModel>(reply["patientDrugList"], [](MemberDrugModel& drug, const JsonValue& item) {
        drug.patientDrugId = item["patientDrugId"].stringValue();
        drug.drugName = item["drugName"].stringValue();
        drug.productPlace = item["productPlace"].stringValue();
        drug.spec = item["spec"].stringValue();
        drug.drugImgUrl = item["drugImgUrl"].stringValue();
        drug.createDate = item["createDate"].stringValue();
        drug.updateDate = item["updateDate"].stringValue();
        // A double keeps part doses: 0.5 or "0.5" stays 0.5, where integerValue would cut it to 0.
        // An absent slot reads as 0.0.
        drug.pillsPerTime0 = item["pillsPerTime0"].doubleValue();
        drug.pillsPerTime1 = item["pillsPerTime1"].doubleValue();
        drug.pillsPerTime2 = item["pillsPerTime2"].doubleValue();
        drug.pillsPerTime3 = item["pillsPerTime3"].doubleValue();
        drug.pillsPerTime4 = item["pillsPerTime4"].doubleValue();
        drug.remindTime0 = item["remindTime0"].stringValue();
        drug.remindTime1 = item["remindTime1"].stringValue();
        drug.remindTime2 = item["remindTime2"].stringValue();
        drug.remindTime3 = item["remindTime3"].stringValue();
        drug.remindTime4 = item["remindTime4"].stringValue();
        // Copied as it stands; it is not compared with the number of filled slots.
        drug.timesPerDay = item["timesPerDay"].integerValue();
        drug.drugType = item["drugType"].integerValue();
        drug.buyNum = item["buyNum"].integerValue();
        // Held as an integer, so a reply may send true, 1 or "1" and the model gets 1.
        drug.isRemind = item["isRemind"].integerValue();
        drug.fromPatientId = item["fromPatientId"].stringValue();
        drug.fromType = item["fromType"].integerValue();
        // A fraction would be cut toward zero here, so 7.9 becomes 7.
        drug.totalCount = item["totalCount"].integerValue();
        drug.leftCount = item["leftCount"].integerValue();
    });
}

ModelList<HealthProfileHistoryModel> ResponseParser::parseHealthHistoryList(const JsonValue& reply) {
    return walkList<HealthProfileHistoryModel>(reply["history"],
                                               [](HealthProfileHistoryModel& entry, const JsonValue& item) {
                                                   entry.id = item["id"].stringValue();
                                                   // Accepts a number or its text, so 5.6 and "5.6"
                                                   // give the same value. Text with anything else in
                                                   // it, such as "120/80", is not one decimal number
                                                   // and gives 0.0.
                                                   entry.value = item["value"].doubleValue();
                                                   entry.createDate = item["createDate"].stringValue();
                                               });
}
