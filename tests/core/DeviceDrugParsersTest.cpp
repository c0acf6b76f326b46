/*
 * Checks how device and drug list replies become lists of models. Entries keep the order of the
 * reply, keys that are absent give empty text or 0, and a reply without a list gives an empty one.
 * A meter's model name is not sent: it is derived from the type and the imei, a step that one test
 * also calls directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "tests/core/ModelValues.h"

namespace {

TEST(ParseDeviceList, ReadsMetersAndDerivesTheirModelNames) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<DeviceModel> meters;
    };
    // Type 1 alone does not settle the name: the two meters of that type get different names
    // because their imeis differ. The type may come as the text "2" and the imei as a number. With
    // type 3, no type or no imei, the model is left unset.
    const std::vector<Case> cases = {
        {"blood pressure and glucose meters",
         R"({"success":true,"deviceList":[
               {"imei":"086412345678901","type":1},
               {"imei":"358240051111110","type":1},
               {"imei":"867530012345678","type":"2"}]})",
         {{.imei = "086412345678901", .type = 1, .model = "BL-B918"},
          {.imei = "358240051111110", .type = 1, .model = "2005-3"},
          {.imei = "867530012345678", .type = 2, .model = "G-427G"}}},
        {"imei sent as a number",
         R"({"deviceList":[{"imei":358240051111110,"type":2}]})",
         {{.imei = "358240051111110", .type = 2, .model = "G-427G"}}},
        {"unknown kind leaves the model name empty",
         R"({"deviceList":[{"imei":"0861","type":3}]})",
         {{.imei = "0861", .type = 3}}},
        {"no kind", R"({"deviceList":[{"imei":"0861"}]})", {{.imei = "0861", .type = 0}}},
        {"no imei", R"({"deviceList":[{"type":1}]})", {{.imei = "", .type = 1}}},
        {"no list", R"({"success":true})", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(values(ResponseParser::parseDeviceList(JsonValue::parse(c.reply))), c.meters);
    }
}

// An imei that was never assigned and one that is empty are treated alike. The model stays without
// a value, which is not the same as holding an empty text.
TEST(DeviceModel, SetDeviceModelNeedsAnImei) {
    DeviceModel meter;
    meter.type = 1;
    meter.setDeviceModel();
    EXPECT_FALSE(meter.model.has_value());
    meter.imei = "";
    meter.setDeviceModel();
    EXPECT_FALSE(meter.model.has_value());
}

TEST(ParseDrugList, ReadsDrugsInReplyOrder) {
    struct Case {
        const char* what;
        const char* reply;
        std::vector<DrugModel> drugs;
    };
    // The numeric id 1002 becomes text. An empty object still yields a drug with empty fields, so
    // entries are not dropped for lacking keys. A reply with success false and no list gives no
    // drugs.
    const std::vector<Case> cases = {
        {"a library update",
         R"({"success":true,"error":0,"currentVersion":"20161201","drugs":[
               {"id":"d-1001","drugName":"阿莫西林胶囊","spec":"0.25g*24粒","productPlace":"华北制药股份有限公司",
                "drugNo":"国药准字H13023964","drugImgUrl":"https://img.example.cn/drug/1001.png"},
               {"id":1002,"drugName":"二甲双胍缓释片","spec":"0.5g*30片","productPlace":"中美上海施贵宝",
                "drugNo":"国药准字H20023370","drugImgUrl":""}]})",
         {{.drugId = "d-1001",
           .drugName = "阿莫西林胶囊",
           .spec = "0.25g*24粒",
           .productPlace = "华北制药股份有限公司",
           .drugNo = "国药准字H13023964",
           .drugImgUrl = "https://img.example.cn/drug/1001.png"},
          {.drugId = "1002",
           .drugName = "二甲双胍缓释片",
           .spec = "0.5g*30片",
           .productPlace = "中美上海施贵宝",
           .drugNo = "国药准字H20023370",
           .drugImgUrl = ""}}},
        {"up to date, no list", R"({"success":false,"error":4210,"currentVersion":"20161201"})", {}},
        {"element without keys",
         R"({"drugs":[{}]})",
         {{.drugId = "", .drugName = "", .spec = "", .productPlace = "", .drugNo = "", .drugImgUrl = ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(values(ResponseParser::parseDrugList(JsonValue::parse(c.reply))), c.drugs);
    }
}

}  // namespace
