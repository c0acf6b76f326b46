// Network meters bound to a member, and drug-library updates.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"

ModelList<DeviceModel> ResponseParser::parseDeviceList(const JsonValue& reply) {
    return walkList<DeviceModel>(reply["deviceList"], [](DeviceModel& meter, const JsonValue& item) {
        meter.imei = item["imei"].stringValue();
        meter.type = item["type"].integerValue();
        // Called last, once imei and type from the reply are in the record; keep it after them
        // when fields are added.
        meter.setDeviceModel();
    });
}

ModelList<DrugModel> ResponseParser::parseDrugList(const JsonValue& reply) {
    return walkList<DrugModel>(reply["drugs"], [](DrugModel& drug, const JsonValue& item) {
        // The id comes under the plain key "id", while the other fields use their own names as
        // keys. An id sent as a number becomes decimal text.
        drug.drugId = item["id"].stringValue();
        drug.drugName = item["drugName"].stringValue();
        drug.spec = item["spec"].stringValue();
        drug.productPlace = item["productPlace"].stringValue();
        drug.drugNo = item["drugNo"].stringValue();
        drug.drugImgUrl = item["drugImgUrl"].stringValue();
    });
}
