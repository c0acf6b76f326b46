/*
 * Plain data holders for a health profile, in which small item structs hang off one profile object
 * through shared pointers. Each item with a marker pairs its optional values with a bool that
 * starts false, so an editor can tell touched items from untouched ones. Nothing here sets a
 * marker when a value is assigned; the code that changes a value must set it too. An absent
 * optional stays distinct from a stored 0 or empty text throughout.
 */
#pragma once
// Models of a member's health profile: the profile with its item objects, the
// case photos and the measurement history. The items carry a change marker
// (changed or flag) that the profile editor sets; replies never set it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace health {

// This and the next six structs name their marker changed; from LabourLevel on it is called flag,
// so code handling both groups cannot use one member name.
struct PatientName {
    std::optional<std::string> patientName;
    bool changed = false;
};

struct Birthday {
    std::optional<std::string> birthday;
    bool changed = false;
};

struct MsCardId {
    std::optional<std::string> msCardId;
    bool changed = false;
};

struct RelativePhone {
    std::optional<std::string> relativePhone;
    bool changed = false;
};

// The height is a double, so fractions such as 172.5 are kept; the struct states no unit and
// checks no range.
struct Height {
    std::optional<double> height;
    bool changed = false;
};

struct Weight {
    std::optional<double> weight;
    bool changed = false;
};

// An absent value means no answer is stored, which differs from a stored 0.
struct Sex {
    std::optional<int64_t> sex;
    bool changed = false;
};

struct LabourLevel {
    std::optional<int64_t> labourLevel;
    bool flag = false;
};

// The three answers are independent fields: storing 1 in neverDrinkSmoke does not reset isSmoke or
// isDrink, so the writer has to keep them consistent.
struct DrinkSmoke {
    std::optional<int64_t> neverDrinkSmoke;
    std::optional<int64_t> isSmoke;
    std::optional<int64_t> isDrink;
    bool flag = false;
};

// One flag covers the whole group, so it tells that some answer changed but not which one.
struct DrugHistory {
    std::optional<int64_t> neverTakeDrugs;
    std::optional<int64_t> isTakingDds;
    std::optional<int64_t> isTakingNsaids;
    std::optional<int64_t> isTakingAhds;
    std::optional<int64_t> isTakingApds;
    std::optional<int64_t> isTakingLlds;
    std::optional<int64_t> isTakingAads;
    std::optional<int64_t> isTakingBabds;
    std::optional<int64_t> isTakingAdds;
    std::optional<int64_t> isTakingPids;
    std::optional<int64_t> isTakingAgds;
    std::optional<int64_t> isTakingAtds;
    bool flag = false;
};

// The members are integers, not bools, so a reader can meet absent, 0, 1 or another number and
// should test for presence before using the value.
struct Dm {
    std::optional<int64_t> neverHaveDm;
    std::optional<int64_t> isHavingDmFhod;
    std::optional<int64_t> isHavingDm1;
    std::optional<int64_t> isHavingDm2;
    std::optional<int64_t> isHavingDmG;
    std::optional<int64_t> isHavingDmS;
    bool flag = false;
};

struct Gdc {
    std::optional<int64_t> neverHaveGdc;
    std::optional<int64_t> isHavingGdcDn;
    std::optional<int64_t> isHavingGdcDr;
    std::optional<int64_t> isHavingGdcDf;
    std::optional<int64_t> isHavingGdcDci;
    std::optional<int64_t> isHavingGdcPsd;
    bool flag = false;
};

struct Htn {
    std::optional<int64_t> neverHaveHtn;
    std::optional<int64_t> isHavingHtnFfoh;
    std::optional<int64_t> isHavingHtnP;
    std::optional<int64_t> isHavingHtnS;
    bool flag = false;
};

struct Htnc {
    std::optional<int64_t> neverHaveHtnc;
    std::optional<int64_t> isHavingHtncHe;
    std::optional<int64_t> isHavingHtncAaad;
    std::optional<int64_t> isHavingHtncHrd;
    std::optional<int64_t> isHavingHtncRaafc;
    bool flag = false;
};

// Positional initialisation follows the declaration order, and the members share one type, so
// reordering them would silently shift values without a compile error.
struct Cd {
    std::optional<int64_t> neverHaveCd;
    std::optional<int64_t> isHavingCdTia;
    std::optional<int64_t> isHavingCdHf;
    std::optional<int64_t> isHavingCdMi;
    std::optional<int64_t> isHavingCdOhd;
    std::optional<int64_t> isHavingCdFhoa;
    std::optional<int64_t> isHavingCdHs;
    std::optional<int64_t> isHavingCdCah;
    std::optional<int64_t> isHavingCdFhos;
    bool flag = false;
};

struct Ctd {
    std::optional<int64_t> neverHaveCtd;
    std::optional<int64_t> isHavingCtdAlf;
    std::optional<int64_t> isHavingCtdRdf;
    std::optional<int64_t> isHavingCtdCdf;
    std::optional<int64_t> isHavingCtdApf;
    std::optional<int64_t> isHavingCtdE;
    std::optional<int64_t> isHavingCtdGr;
    bool flag = false;
};

// Records answers about devices as part of the profile; it is separate from DeviceModel, which
// describes one bound meter.
struct Device {
    std::optional<int64_t> neverHaveDevice;
    std::optional<int64_t> isHavingBpDevice;
    std::optional<int64_t> isHavingBsDevice;
    bool flag = false;
};

struct Abl {
    std::optional<int64_t> neverHaveAbl;
    std::optional<int64_t> isHavingAbl;
    bool flag = false;
};

struct Mah {
    std::optional<int64_t> neverHaveMah;
    std::optional<int64_t> isHavingMahPcs;
    std::optional<int64_t> isHavingMahCps;
    std::optional<int64_t> isHavingMahSfs;
    std::optional<int64_t> isHavingMahAs;
    std::optional<int64_t> isHavingMahAls;
    bool flag = false;
};

// Laboratory and blood-pressure values.
struct HealthValue {
    // This item has no marker, unlike the other item structs, so a change to its values cannot be
    // recorded in the struct itself.
    std::optional<double> valueHbalc;
    std::optional<double> valueTc;
    std::optional<double> valueHdl;
    std::optional<double> valueLdl;
    std::optional<double> valueTg;
    std::optional<double> valueFbg;
    std::optional<int64_t> systolic;
    std::optional<int64_t> diastolic;
};

}  // namespace health

// Copying a profile copies the direct optionals but shares the items: a height edited through the
// copy also changes in the original. An independent draft needs new item objects.
struct HealthProfileModel {
    std::optional<std::string> patientId;
    std::optional<std::string> updateTime;
    std::optional<std::string> address;
    std::optional<std::string> telephone;
    std::optional<std::string> msCardName;
    std::optional<int64_t> neverHaveDiseases;
    std::optional<int64_t> isTakingDrug;

    // Each item pointer starts null, so a reader has to check the pointer first and then the
    // optional inside it; a writer must create the item before setting a value.
    std::shared_ptr<health::PatientName> patientName;
    std::shared_ptr<health::Sex> sex;
    std::shared_ptr<health::Height> height;
    std::shared_ptr<health::Weight> weight;
    std::shared_ptr<health::Birthday> birthday;
    std::shared_ptr<health::MsCardId> msCardId;
    std::shared_ptr<health::RelativePhone> relativePhone;
    std::shared_ptr<health::LabourLevel> labourLevel;
    std::shared_ptr<health::DrinkSmoke> drinkSmoke;
    std::shared_ptr<health::HealthValue> healthValue;
    std::shared_ptr<health::DrugHistory> drugHistory;
    std::shared_ptr<health::Dm> dm;
    std::shared_ptr<health::Gdc> gdc;
    std::shared_ptr<health::Htn> htn;
    std::shared_ptr<health::Htnc> htnc;
    std::shared_ptr<health::Cd> cd;
    std::shared_ptr<health::Ctd> ctd;
    std::shared_ptr<health::Device> device;
    std::shared_ptr<health::Abl> abl;
    std::shared_ptr<health::Mah> mah;
};

// One case photo of a member.
struct CaseImgModel {
    std::optional<std::string> id;
    std::optional<std::string> imgUrl;
    std::optional<std::string> createDate;

    // Compares member by member; two absent values are equal, but an absent text and an empty one
    // are not.
    bool operator==(const CaseImgModel&) const = default;
};

// One measured value of a member's history.
struct HealthProfileHistoryModel {
    std::optional<std::string> id;
    // Equality compares this double exactly, so 5.6 and a result that differs only by rounding
    // make two entries unequal.
    std::optional<double> value;
    std::optional<std::string> createDate;  // as the server sends it

    bool operator==(const HealthProfileHistoryModel&) const = default;
};
