// The member's health profile with all its items, and the case photos.
// Every item object is made whether or not its keys are present; flags are
// read as integers, so a flag sent as a JSON boolean gives 1 or 0.

#include "app/core/parsers/ListWalk.h"
#include "app/core/parsers/ResponseParser.h"

// Builds the profile from one flat reply object: the keys of the different items stand side by
// side at the top level, so the items read from reply itself and not from nested records. No key
// is required. One that is absent or null gives empty text or 0, and a reply that is not an object
// gives a complete profile of such values.
std::shared_ptr<HealthProfileModel> ResponseParser::parseHealthProfile(const JsonValue& reply) {
    auto profile = std::make_shared<HealthProfileModel>();
    profile->patientId = reply["patientId"].stringValue();
    profile->updateTime = reply["updateTime"].stringValue();
    profile->address = reply["address"].stringValue();
    profile->telephone = reply["telephone"].stringValue();
    profile->msCardName = reply["msCardName"].stringValue();

    // The name gets an item object of its own, unlike the plain texts above, which go straight
    // into the profile. The object is filled first and then shared with the profile; the items
    // below follow the same steps.
    auto patientName = std::make_shared<health::PatientName>();
    patientName->patientName = reply["patientName"].stringValue();
    profile->patientName = patientName;

    auto sex = std::make_shared<health::Sex>();
    // A missing key reads as 0, the same as a 0 that was sent; the profile keeps no trace of the
    // difference.
    sex->sex = reply["sex"].integerValue();
    profile->sex = sex;

    auto height = std::make_shared<health::Height>();
    // Read as a double, so 172.5 keeps its fraction whether it is sent as a number or as the text
    // "172.5". A text with a unit, such as "172cm", is not a number and gives 0.
    height->height = reply["height"].doubleValue();
    profile->height = height;

    auto weight = std::make_shared<health::Weight>();
    weight->weight = reply["weight"].doubleValue();
    profile->weight = weight;

    auto birthday = std::make_shared<health::Birthday>();
    birthday->birthday = reply["birthday"].stringValue();
    profile->birthday = birthday;

    auto msCardId = std::make_shared<health::MsCardId>();
    msCardId->msCardId = reply["msCardId"].stringValue();
    profile->msCardId = msCardId;

    auto relativePhone = std::make_shared<health::RelativePhone>();
    relativePhone->relativePhone = reply["relativePhone"].stringValue();
    profile->relativePhone = relativePhone;

    auto labourLevel = std::make_shared<health::LabourLevel>();
    labourLevel->labourLevel = reply["labourLevel"].integerValue();
    profile->labourLevel = labourLevel;

    auto drinkSmoke = std::make_shared<health::DrinkSmoke>();
    // The three flags are read independently: neverDrinkSmoke at 1 does not clear isSmoke or
    // isDrink, so a contradictory reply stays contradictory in the profile.
    drinkSmoke->neverDrinkSmoke = reply["neverDrinkSmoke"].integerValue();
    drinkSmoke->isSmoke = reply["isSmoke"].integerValue();
    drinkSmoke->isDrink = reply["isDrink"].integerValue();
    profile->drinkSmoke = drinkSmoke;

    auto healthValue = std::make_shared<health::HealthValue>();
    // These six values keep their fractions; 0 also stands for a value that was not sent.
    healthValue->valueHbalc = reply["valueHbalc"].doubleValue();
    healthValue->valueTc = reply["valueTc"].doubleValue();
    healthValue->valueHdl = reply["valueHdl"].doubleValue();
    healthValue->valueLdl = reply["valueLdl"].doubleValue();
    healthValue->valueTg = reply["valueTg"].doubleValue();
    healthValue->valueFbg = reply["valueFbg"].doubleValue();
    // The two pressures are integers, and a fraction is cut off, not rounded: 120.7 gives 120.
    healthValue->systolic = reply["systolic"].integerValue();
    healthValue->diastolic = reply["diastolic"].integerValue();
    profile->healthValue = healthValue;

    auto drugHistory = std::make_shared<health::DrugHistory>();
    // Does not override the flags below it; a reader that wants it to win has to test it first.
    drugHistory->neverTakeDrugs = reply["neverTakeDrugs"].integerValue();
    drugHistory->isTakingDds = reply["isTakingDds"].integerValue();
    drugHistory->isTakingNsaids = reply["isTakingNsaids"].integerValue();
    drugHistory->isTakingAhds = reply["isTakingAhds"].integerValue();
    drugHistory->isTakingApds = reply["isTakingApds"].integerValue();
    drugHistory->isTakingLlds = reply["isTakingLlds"].integerValue();
    drugHistory->isTakingAads = reply["isTakingAads"].integerValue();
    drugHistory->isTakingBabds = reply["isTakingBabds"].integerValue();
    drugHistory->isTakingAdds = reply["isTakingAdds"].integerValue();
    drugHistory->isTakingPids = reply["isTakingPids"].integerValue();
    drugHistory->isTakingAgds = reply["isTakingAgds"].integerValue();
    drugHistory->isTakingAtds = reply["isTakingAtds"].integerValue();
    profile->drugHistory = drugHistory;

    // This flag lies directly on the profile, with no item object around it. It has no effect on
    // the flags of the items that follow.
    profile->neverHaveDiseases = reply["neverHaveDiseases"].integerValue();

    // From here on the items share one pattern: a "neverHave" flag, then the "isHaving" flags,
    // with reply keys spelled like the fields. A new flag needs a line of its own, since a key
    // that is not read is dropped silently.
    auto dm = std::make_shared<health::Dm>();
    dm->neverHaveDm = reply["neverHaveDm"].integerValue();
    dm->isHavingDmFhod = reply["isHavingDmFhod"].integerValue();
    dm->isHavingDm1 = reply["isHavingDm1"].integerValue();
    dm->isHavingDm2 = reply["isHavingDm2"].integerValue();
    dm->isHavingDmG = reply["isHavingDmG"].integerValue();
    dm->isHavingDmS = reply["isHavingDmS"].integerValue();
    profile->dm = dm;

    auto gdc = std::make_shared<health::Gdc>();
    gdc->neverHaveGdc = reply["neverHaveGdc"].integerValue();
    gdc->isHavingGdcDn = reply["isHavingGdcDn"].integerValue();
    gdc->isHavingGdcDr = reply["isHavingGdcDr"].integerValue();
    gdc->isHavingGdcDf = reply["isHavingGdcDf"].integerValue();
    gdc->isHavingGdcDci = reply["isHavingGdcDci"].integerValue();
    gdc->isHavingGdcPsd = reply["isHavingGdcPsd"].integerValue();
    profile->gdc = gdc;

    auto htn = std::make_shared<health::Htn>();
    htn->neverHaveHtn = reply["neverHaveHtn"].integerValue();
    htn->isHavingHtnFfoh = reply["isHavingHtnFfoh"].integerValue();
    htn->isHavingHtnP = reply["isHavingHtnP"].integerValue();
    htn->isHavingHtnS = reply["isHavingHtnS"].integerValue();
    profile->htn = htn;

    // The keys of this item differ from those of htn by the "c" after "Htn". A mixed-up key is no
    // error: it reads as 0 when the reply does not have it.
    auto htnc = std::make_shared<health::Htnc>();
    htnc->neverHaveHtnc = reply["neverHaveHtnc"].integerValue();
    htnc->isHavingHtncHe = reply["isHavingHtncHe"].integerValue();
    htnc->isHavingHtncAaad = reply["isHavingHtncAaad"].integerValue();
    htnc->isHavingHtncHrd = reply["isHavingHtncHrd"].integerValue();
    htnc->isHavingHtncRaafc = reply["isHavingHtncRaafc"].integerValue();
    profile->htnc = htnc;

    auto cd = std::make_shared<health::Cd>();
    cd->neverHaveCd = reply["neverHaveCd"].integerValue();
    cd->isHavingCdTia = reply["isHavingCdTia"].integerValue();
    cd->isHavingCdHf = reply["isHavingCdHf"].integerValue();
    cd->isHavingCdMi = reply["isHavingCdMi"].integerValue();
    cd->isHavingCdOhd = reply["isHavingCdOhd"].integerValue();
    cd->isHavingCdFhoa = reply["isHavingCdFhoa"].integerValue();
    cd->isHavingCdHs = reply["isHavingCdHs"].integerValue();
    cd->isHavingCdCah = reply["isHavingCdCah"].integerValue();
    cd->isHavingCdFhos = reply["isHavingCdFhos"].integerValue();
    profile->cd = cd;

    // Keys with "Ctd" belong here and keys with "Cd" to the item above, so isHavingCtdCdf is a
    // flag of this item.
    auto ctd = std::make_shared<health::Ctd>();
    ctd->neverHaveCtd = reply["neverHaveCtd"].integerValue();
    ctd->isHavingCtdAlf = reply["isHavingCtdAlf"].integerValue();
    ctd->isHavingCtdRdf = reply["isHavingCtdRdf"].integerValue();
    ctd->isHavingCtdCdf = reply["isHavingCtdCdf"].integerValue();
    ctd->isHavingCtdApf = reply["isHavingCtdApf"].integerValue();
    ctd->isHavingCtdE = reply["isHavingCtdE"].integerValue();
    ctd->isHavingCtdGr = reply["isHavingCtdGr"].integerValue();
    profile->ctd = ctd;

    auto device = std::make_shared<health::Device>();
    device->neverHaveDevice = reply["neverHaveDevice"].integerValue();
    device->isHavingBpDevice = reply["isHavingBpDevice"].integerValue();
    device->isHavingBsDevice = reply["isHavingBsDevice"].integerValue();
    profile->device = device;

    // Both flags can be 0 at once, which is what a reply without these keys gives; isHavingAbl at
    // 0 therefore does not imply neverHaveAbl at 1.
    auto abl = std::make_shared<health::Abl>();
    abl->neverHaveAbl = reply["neverHaveAbl"].integerValue();
    abl->isHavingAbl = reply["isHavingAbl"].integerValue();
    profile->abl = abl;

    auto mah = std::make_shared<health::Mah>();
    mah->neverHaveMah = reply["neverHaveMah"].integerValue();
    mah->isHavingMahPcs = reply["isHavingMahPcs"].integerValue();
    mah->isHavingMahCps = reply["isHavingMahCps"].integerValue();
    mah->isHavingMahSfs = reply["isHavingMahSfs"].integerValue();
    mah->isHavingMahAs = reply["isHavingMahAs"].integerValue();
    mah->isHavingMahAls = reply["isHavingMahAls"].integerValue();
    profile->mah = mah;

    // The item pointers assigned above are non-null at this point, even for an empty reply, so
    // code that reads a freshly parsed profile needs no null check on them.
    return profile;
}

// The photos are read from the list under "patientImgList"; createDate stays the text that was
// sent.
ModelList<CaseImgModel> ResponseParser::parseCaseImgList(const JsonValue& reply) {
    return walkList<CaseImgModel>(reply["patientImgList"], [](CaseImgModel& photo, const JsonValue& item) {
        photo.id = item["id"].stringValue();
        photo.imgUrl = item["imgUrl"].stringValue();
        photo.createDate = item["createDate"].stringValue();
    });
}
