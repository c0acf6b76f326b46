/*
 * Checks that ResponseParser turns a health profile reply and a photo list reply into models.
 * Three tables, one per value type, pair a JSON key with a function that reads the matching field.
 * The first two tests walk those tables: one builds a reply from the keys and expects each value
 * back, the other sends no profile keys and expects zeros and empty texts. The accessors follow
 * pointers inside the profile, so allItemsExist has to be asserted before a table is walked. The
 * remaining tests use literal replies for type conversion and for photos.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "tests/core/ModelValues.h"

namespace {

using Profile = HealthProfileModel;

// Every integer key of the profile and where the parser puts it.
struct IntegerKey {
    // Serves both as the JSON member name in the built reply and as the trace text, so a failure
    // inside a loop names its key.
    const char* key;
    // Most of these follow a pointer to a sub-item without checking it, so call them only on a
    // profile that passed allItemsExist. The optional return keeps an unset field distinct from
    // one that holds 0.
    std::function<std::optional<int64_t>(const Profile&)> field;
};

// Row order matters: EveryKeyReachesItsOwnField numbers the keys by position, so sex gets 1 and
// isHavingMahAls, the last of 68 rows, gets 68. A new integer key needs only a row here to be
// covered by both table tests.
const std::vector<IntegerKey>& integerKeys() {
    // Built on the first call and kept for the rest of the run, so the loop that writes the reply
    // and the loop that checks it see the same rows in the same order.
    static const std::vector<IntegerKey> keys = {
        {"sex", [](const Profile& p) { return p.sex->sex; }},
        {"labourLevel", [](const Profile& p) { return p.labourLevel->labourLevel; }},
        {"neverDrinkSmoke", [](const Profile& p) { return p.drinkSmoke->neverDrinkSmoke; }},
        {"isSmoke", [](const Profile& p) { return p.drinkSmoke->isSmoke; }},
        {"isDrink", [](const Profile& p) { return p.drinkSmoke->isDrink; }},
        {"systolic", [](const Profile& p) { return p.healthValue->systolic; }},
        {"diastolic", [](const Profile& p) { return p.healthValue->diastolic; }},
        {"neverTakeDrugs", [](const Profile& p) { return p.drugHistory->neverTakeDrugs; }},
        {"isTakingDds", [](const Profile& p) { return p.drugHistory->isTakingDds; }},
        {"isTakingNsaids", [](const Profile& p) { return p.drugHistory->isTakingNsaids; }},
        {"isTakingAhds", [](const Profile& p) { return p.drugHistory->isTakingAhds; }},
        {"isTakingApds", [](const Profile& p) { return p.drugHistory->isTakingApds; }},
        {"isTakingLlds", [](const Profile& p) { return p.drugHistory->isTakingLlds; }},
        {"isTakingAads", [](const Profile& p) { return p.drugHistory->isTakingAads; }},
        {"isTakingBabds", [](const Profile& p) { return p.drugHistory->isTakingBabds; }},
        {"isTakingAdds", [](const Profile& p) { return p.drugHistory->isTakingAdds; }},
        {"isTakingPids", [](const Profile& p) { return p.drugHistory->isTakingPids; }},
        {"isTakingAgds", [](const Profile& p) { return p.drugHistory->isTakingAgds; }},
        {"isTakingAtds", [](const Profile& p) { return p.drugHistory->isTakingAtds; }},
        {"neverHaveDiseases", [](const Profile& p) { return p.neverHaveDiseases; }},
        {"neverHaveDm", [](const Profile& p) { return p.dm->neverHaveDm; }},
        {"isHavingDmFhod", [](const Profile& p) { return p.dm->isHavingDmFhod; }},
        {"isHavingDm1", [](const Profile& p) { return p.dm->isHavingDm1; }},
        {"isHavingDm2", [](const Profile& p) { return p.dm->isHavingDm2; }},
        {"isHavingDmG", [](const Profile& p) { return p.dm->isHavingDmG; }},
        {"isHavingDmS", [](const Profile& p) { return p.dm->isHavingDmS; }},
        {"neverHaveGdc", [](const Profile& p) { return p.gdc->neverHaveGdc; }},
        {"isHavingGdcDn", [](const Profile& p) { return p.gdc->isHavingGdcDn; }},
        {"isHavingGdcDr", [](const Profile& p) { return p.gdc->isHavingGdcDr; }},
        {"isHavingGdcDf", [](const Profile& p) { return p.gdc->isHavingGdcDf; }},
        {"isHavingGdcDci", [](const Profile& p) { return p.gdc->isHavingGdcDci; }},
        {"isHavingGdcPsd", [](const Profile& p) { return p.gdc->isHavingGdcPsd; }},
        {"neverHaveHtn", [](const Profile& p) { return p.htn->neverHaveHtn; }},
        {"isHavingHtnFfoh", [](const Profile& p) { return p.htn->isHavingHtnFfoh; }},
        {"isHavingHtnP", [](const Profile& p) { return p.htn->isHavingHtnP; }},
        {"isHavingHtnS", [](const Profile& p) { return p.htn->isHavingHtnS; }},
        {"neverHaveHtnc", [](const Profile& p) { return p.htnc->neverHaveHtnc; }},
        {"isHavingHtncHe", [](const Profile& p) { return p.htnc->isHavingHtncHe; }},
        {"isHavingHtncAaad", [](const Profile& p) { return p.htnc->isHavingHtncAaad; }},
        {"isHavingHtncHrd", [](const Profile& p) { return p.htnc->isHavingHtncHrd; }},
        {"isHavingHtncRaafc", [](const Profile& p) { return p.htnc->isHavingHtncRaafc; }},
        {"neverHaveCd", [](const Profile& p) { return p.cd->neverHaveCd; }},
        {"isHavingCdTia", [](const Profile& p) { return p.cd->isHavingCdTia; }},
        {"isHavingCdHf", [](const Profile& p) { return p.cd->isHavingCdHf; }},
        {"isHavingCdMi", [](const Profile& p) { return p.cd->isHavingCdMi; }},
        {"isHavingCdOhd", [](const Profile& p) { return p.cd->isHavingCdOhd; }},
        {"isHavingCdFhoa", [](const Profile& p) { return p.cd->isHavingCdFhoa; }},
        {"isHavingCdHs", [](const Profile& p) { return p.cd->isHavingCdHs; }},
        {"isHavingCdCah", [](const Profile& p) { return p.cd->isHavingCdCah; }},
        {"isHavingCdFhos", [](const Profile& p) { return p.cd->isHavingCdFhos; }},
        {"neverHaveCtd", [](const Profile& p) { return p.ctd->neverHaveCtd; }},
        {"isHavingCtdAlf", [](const Profile& p) { return p.ctd->isHavingCtdAlf; }},
        {"isHavingCtdRdf", [](const Profile& p) { return p.ctd->isHavingCtdRdf; }},
        {"isHavingCtdCdf", [](const Profile& p) { return p.ctd->isHavingCtdCdf; }},
        {"isHavingCtdApf", [](const Profile& p) { return p.ctd->isHavingCtdApf; }},
        {"isHavingCtdE", [](const Profile& p) { return p.ctd->isHavingCtdE; }},
        {"isHavingCtdGr", [](const Profile& p) { return p.ctd->isHavingCtdGr; }},
        {"neverHaveDevice", [](const Profile& p) { return p.device->neverHaveDevice; }},
        {"isHavingBpDevice", [](const Profile& p) { return p.device->isHavingBpDevice; }},
        {"isHavingBsDevice", [](const Profile& p) { return p.device->isHavingBsDevice; }},
        {"neverHaveAbl", [](const Profile& p) { return p.abl->neverHaveAbl; }},
        {"isHavingAbl", [](const Profile& p) { return p.abl->isHavingAbl; }},
        {"neverHaveMah", [](const Profile& p) { return p.mah->neverHaveMah; }},
        {"isHavingMahPcs", [](const Profile& p) { return p.mah->isHavingMahPcs; }},
        {"isHavingMahCps", [](const Profile& p) { return p.mah->isHavingMahCps; }},
        {"isHavingMahSfs", [](const Profile& p) { return p.mah->isHavingMahSfs; }},
        {"isHavingMahAs", [](const Profile& p) { return p.mah->isHavingMahAs; }},
        {"isHavingMahAls", [](const Profile& p) { return p.mah->isHavingMahAls; }},
    };
    return keys;
}

// Separate from IntegerKey because the accessor's return type differs: a value such as 69.5 would
// lose its fraction in an int64_t.
struct DoubleKey {
    const char* key;
    std::function<std::optional<double>(const Profile&)> field;
};

// These rows are numbered on from the integer rows, so height gets 69.5 and valueFbg, the eighth
// row, gets 76.5.
const std::vector<DoubleKey>& doubleKeys() {
    static const std::vector<DoubleKey> keys = {
        {"height", [](const Profile& p) { return p.height->height; }},
        {"weight", [](const Profile& p) { return p.weight->weight; }},
        {"valueHbalc", [](const Profile& p) { return p.healthValue->valueHbalc; }},
        {"valueTc", [](const Profile& p) { return p.healthValue->valueTc; }},
        {"valueHdl", [](const Profile& p) { return p.healthValue->valueHdl; }},
        {"valueLdl", [](const Profile& p) { return p.healthValue->valueLdl; }},
        {"valueTg", [](const Profile& p) { return p.healthValue->valueTg; }},
        {"valueFbg", [](const Profile& p) { return p.healthValue->valueFbg; }},
    };
    return keys;
}

// Text rows need no running number, because the expected text is derived from the key itself.
struct TextKey {
    const char* key;
    // An empty optional is not equal to an empty text, which lets the tests tell an unset field
    // from one set to "".
    std::function<std::optional<std::string>(const Profile&)> field;
};

// The first five rows read the profile directly; the last four go through sub-items that must
// exist first.
const std::vector<TextKey>& textKeys() {
    static const std::vector<TextKey> keys = {
        {"patientId", [](const Profile& p) { return p.patientId; }},
        {"updateTime", [](const Profile& p) { return p.updateTime; }},
        {"address", [](const Profile& p) { return p.address; }},
        {"telephone", [](const Profile& p) { return p.telephone; }},
        {"msCardName", [](const Profile& p) { return p.msCardName; }},
        {"patientName", [](const Profile& p) { return p.patientName->patientName; }},
        {"birthday", [](const Profile& p) { return p.birthday->birthday; }},
        {"msCardId", [](const Profile& p) { return p.msCardId->msCardId; }},
        {"relativePhone", [](const Profile& p) { return p.relativePhone->relativePhone; }},
    };
    return keys;
}

// Markers that the editor sets; a parsed profile never has one set.
std::vector<bool> changeMarkers(const Profile& p) {
    // Seven items carry a member named changed and twelve one named flag, 19 in all. healthValue
    // has no entry, so the list is one shorter than the 20 items in allItemsExist. Adding an entry
    // means changing the 19 in both tests that compare this result.
    return {p.patientName->changed,
            p.sex->changed,
            p.height->changed,
            p.weight->changed,
            p.birthday->changed,
            p.msCardId->changed,
            p.relativePhone->changed,
            p.labourLevel->flag,
            p.drinkSmoke->flag,
            p.drugHistory->flag,
            p.dm->flag,
            p.gdc->flag,
            p.htn->flag,
            p.htnc->flag,
            p.cd->flag,
            p.ctd->flag,
            p.device->flag,
            p.abl->flag,
            p.mah->flag};
}

// Guards the unchecked dereferences in the tables and in changeMarkers. A sub-item that a new row
// or marker reads through has to be added here too, or a missing one would crash the test instead
// of failing it.
bool allItemsExist(const Profile& p) {
    return p.patientName && p.sex && p.height && p.weight && p.birthday && p.msCardId && p.relativePhone &&
           p.labourLevel && p.drinkSmoke && p.healthValue && p.drugHistory && p.dm && p.gdc && p.htn && p.htnc &&
           p.cd && p.ctd && p.device && p.abl && p.mah;
}

// The reply is written and checked by the same three loops in the same order, so the running
// number alone links a key to its expected value.
TEST(ParseHealthProfile, EveryKeyReachesItsOwnField) {
    // Each key gets a value of its own, so a key read into the wrong field shows.
    std::string body = R"({"success":true,"error":0)";
    // Shared by the integer and double loops so that no number is used twice: 1 to 68 for the
    // integers, then 69 to 76 for the doubles.
    int64_t next = 1;
    for (const IntegerKey& k : integerKeys()) body += ",\"" + std::string(k.key) + "\":" + std::to_string(next++);
    // The added .5 makes the fraction part of the check: height is sent as 69.5, and reading it
    // through an integer conversion would give 69.
    for (const DoubleKey& k : doubleKeys()) body += ",\"" + std::string(k.key) + "\":" + std::to_string(next++) + ".5";
    for (const TextKey& k : textKeys()) body += ",\"" + std::string(k.key) + "\":\"text-" + k.key + "\"";
    body += "}";

    std::shared_ptr<Profile> profile = ResponseParser::parseHealthProfile(JsonValue::parse(body));
    // ASSERT ends the test here if a sub-item is null, before the accessors below dereference it.
    ASSERT_TRUE(allItemsExist(*profile));
    // The writing loops have moved the number on to 77, so it restarts to pair with the rows
    // again.
    next = 1;
    for (const IntegerKey& k : integerKeys()) {
        SCOPED_TRACE(k.key);
        // An empty optional never equals a number, so this also fails for a field left unset.
        // EXPECT lets the loop go on after a mismatch while next still advances, so one wrong
        // field does not shift the later expectations.
        EXPECT_EQ(k.field(*profile), next++);
    }
    for (const DoubleKey& k : doubleKeys()) {
        SCOPED_TRACE(k.key);
        // Halves of this size are exact in binary, so plain equality is enough: 69 + 0.5 is the
        // same double as the parsed 69.5.
        EXPECT_EQ(k.field(*profile), static_cast<double>(next++) + 0.5);
    }
    for (const TextKey& k : textKeys()) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(k.field(*profile), "text-" + std::string(k.key));
    }
    EXPECT_EQ(changeMarkers(*profile), std::vector<bool>(19, false));
    // The reply does not carry this key and no table row covers it. It must stay unset, unlike the
    // fields in the tables, which get a default when their key is absent.
    EXPECT_FALSE(profile->isTakingDrug.has_value());
}

// Absent keys must still yield every sub-item and a set value in each listed field, so that code
// reading a profile finds 0, 0.0 or "" and not an empty optional or a null pointer.
TEST(ParseHealthProfile, ReplyWithOnlyTheEnvelopeGivesACompleteEmptyProfile) {
    std::shared_ptr<Profile> profile = ResponseParser::parseHealthProfile(JsonValue::parse(R"({"success":true})"));
    ASSERT_TRUE(allItemsExist(*profile));
    for (const IntegerKey& k : integerKeys()) {
        SCOPED_TRACE(k.key);
        // The optional has to hold 0; an empty one would fail this comparison.
        EXPECT_EQ(k.field(*profile), 0);
    }
    for (const DoubleKey& k : doubleKeys()) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(k.field(*profile), 0.0);
    }
    for (const TextKey& k : textKeys()) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(k.field(*profile), "");
    }
    EXPECT_EQ(changeMarkers(*profile), std::vector<bool>(19, false));
}

// Numbers sent as text, booleans sent for integer fields and fractions sent for whole-number
// fields all have to land in the field's own type.
TEST(ParseHealthProfile, ConvertsValuesOfOtherKinds) {
    JsonValue reply = JsonValue::parse(R"({
        "success":true,"patientId":"p-10086","patientName":"王秀英","birthday":"1958-03-07 00:00:00",
        "height":"172.5","weight":68,"sex":"2","isSmoke":true,"isDrink":false,
        "systolic":128.6,"diastolic":"82","valueFbg":6.1,"valueHbalc":"7.2","address":"杭州市西湖区文三路 1 号"
    })");
    std::shared_ptr<Profile> p = ResponseParser::parseHealthProfile(reply);
    EXPECT_EQ(p->patientId, "p-10086");
    EXPECT_EQ(p->patientName->patientName, "王秀英");
    EXPECT_EQ(p->birthday->birthday, "1958-03-07 00:00:00");
    EXPECT_EQ(p->address, "杭州市西湖区文三路 1 号");
    // Sent as the text "172.5", while weight below is sent as the bare integer 68; both must
    // arrive as doubles.
    EXPECT_EQ(p->height->height, 172.5);
    EXPECT_EQ(p->weight->weight, 68.0);
    EXPECT_EQ(p->sex->sex, 2);
    // JSON booleans become 1 and 0 in integer fields.
    EXPECT_EQ(p->drinkSmoke->isSmoke, 1);
    EXPECT_EQ(p->drinkSmoke->isDrink, 0);
    // Sent as 128.6: the fraction is cut off, not rounded to 129.
    EXPECT_EQ(p->healthValue->systolic, 128);
    EXPECT_EQ(p->healthValue->diastolic, 82);
    // Exact comparison: the parsed 6.1 has to be the same double as the literal, and so does 7.2
    // below, which is sent as text.
    EXPECT_EQ(p->healthValue->valueFbg, 6.1);
    EXPECT_EQ(p->healthValue->valueHbalc, 7.2);
}

TEST(ParseCaseImgList, ReadsPhotosInReplyOrder) {
    struct Case {
        const char* what;
        const char* reply;
        // Expected models in reply order; an empty list stands for a reply without patientImgList.
        std::vector<CaseImgModel> photos;
    };
    // In the first case the numeric id 2 becomes "2", the null createDate becomes "", and the
    // query part of the address is kept. In the last case a string element still yields a photo
    // with empty fields, so the result has as many photos as the list has elements.
    const std::vector<Case> cases = {
        {"two photos",
         R"({"success":true,"patientImgList":[
               {"id":"img-1","imgUrl":"https://img.example.cn/case/a1.jpg","createDate":"2016-10-01 08:30:00"},
               {"id":2,"imgUrl":"https://img.example.cn/case/a2.jpg?imageView2/1/w/200","createDate":null}]})",
         {{.id = "img-1", .imgUrl = "https://img.example.cn/case/a1.jpg", .createDate = "2016-10-01 08:30:00"},
          {.id = "2", .imgUrl = "https://img.example.cn/case/a2.jpg?imageView2/1/w/200", .createDate = ""}}},
        {"no list", R"({"success":true})", {}},
        {"element that is a string", R"({"patientImgList":["a.jpg"]})", {{.id = "", .imgUrl = "", .createDate = ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares whole models, so a wrong field, a wrong order and a wrong count all fail here.
        EXPECT_EQ(values(ResponseParser::parseCaseImgList(JsonValue::parse(c.reply))), c.photos);
    }
}

}  // namespace
