/*
 * Gives screens read-only access to shared texts through static functions without parameters,
 * grouped by the part of the application that shows them. Nearly all of them return a single text;
 * five return a list of texts. No function takes a language, a state or a value, so choosing the
 * right text, and joining it with numbers or names, is left to the caller. The groups exist only
 * as comments: to the compiler all the functions are equal members of one class.
 */
#pragma once
// The fixed texts of the application's screens, by name. Screens refer to a
// text through its constant instead of holding their own literal. Each text is
// made once, at its first use (thread-safe), and never changes afterwards.
// The sign-in, registration, audit and "me" screens keep theirs in HMText.

#include <string>
#include <vector>

// Functions instead of static data members let code that runs during static initialisation ask for
// a text without depending on the order in which source files are initialised. Since
// personalInfoNote() is also made once, a change to the phone number's setting after its first use
// does not reach the note.
class TextConstants {
public:
    // Every other member is static, so no object is needed and callers write TextConstants::ok().
    TextConstants() = delete;

    // Shared words, buttons, dialogs and formats.
    static const std::string& none();
    // The result is a reference to the shared text: binding it to const auto& avoids a copy, while
    // plain auto makes one.
    static const std::string& uploading();
    static const std::string& gotIt();
    static const std::string& add();
    static const std::string& save();
    // Shares its name with the C library's time(). The class scope keeps the two apart, but an
    // unqualified call inside a member of this class would find this one.
    static const std::string& time();
    static const std::string& account();
    static const std::string& please();
    static const std::string& name();
    static const std::string& male();
    static const std::string& female();
    static const std::string& cancel();
    static const std::string& ok();
    static const std::string& operationInfo();
    static const std::string& selectDate();
    static const std::string& selectTime();
    static const std::string& takePhoto();
    static const std::string& done();
    static const std::string& total();
    static const std::string& unitYearsOld();
    static const std::string& dateFormatChinese();
    // Has the same type as dateFormatChinese(), so the compiler does not notice when one is passed
    // in place of the other.
    static const std::string& dateTimeFormatChinese();
    static const std::string& dataLoading();
    // Independent of dataLoading(): rewording one leaves the other as it is.
    static const std::string& loading();
    static const std::string& systemTip();

    // Main tab bar.
    static const std::string& tabHome();
    // The tab titles are five separate functions, not a list, so the order of the tabs is decided
    // by the code that builds the bar.
    static const std::string& tabMember();
    static const std::string& tabKnowledge();
    static const std::string& tabCommunity();
    static const std::string& tabMe();

    // Audit reminder.
    static const std::string& fillInNow();
    static const std::string& completeInfoHint();
    // The audit hints are separate texts and nothing here knows the audit state; the caller has to
    // pick the matching one.
    static const std::string& auditPendingHint();
    static const std::string& auditRejectedHint();

    // Staff account, guide and personal information.
    static const std::string& frequentlyUsed();
    // One text like its neighbours, not a collection of the constants.
    static const std::string& all();
    static const std::string& cannotBeEmpty();
    static const std::string& forgotPassword();
    static const std::string& password();
    static const std::string& verificationCode();
    static const std::string& loginNow();
    // A separate function from ok(), so a change of wording on one kind of button does not carry
    // over to the other.
    static const std::string& confirm();
    static const std::string& personalInfo();
    static const std::string& confirmChangeTo();
    // Carries the customer-service phone number.
    static const std::string& personalInfoNote();
    static const std::string& tryNow();
    // The list is shared and read-only, so a caller that wants to reorder or extend it must work
    // on a copy.
    static const std::vector<std::string>& guideTitles();
    // Its type does not tie its length to that of guideTitles(). Code that pairs the two by index
    // must stay below both sizes.
    static const std::vector<std::string>& guideSubtitles();

    // Home tab, members and service records.
    static const std::string& userOne();
    static const std::string& userTwo();
    static const std::string& tag();
    static const std::string& productName();
    static const std::string& memberService();
    static const std::string& pharmacist();
    // As with time(), the C library has a function of this name; qualifying the call with
    // TextConstants:: makes sure that the text is meant.
    static const std::string& system();
    static const std::string& qrCard();
    static const std::string& onlineService();
    static const std::string& healthMeasure();
    static const std::string& healthHistory();
    static const std::string& healthNutrient();
    static const std::string& bindWechat();
    static const std::string& memberPoint();
    static const std::string& memberTag();
    static const std::string& serviceRecord();
    static const std::string& change();
    static const std::string& changeUser();
    // Distinct from confirmChangeTo() in the group above; check which of the two a screen uses
    // before editing either.
    static const std::string& askChangeTo();
    static const std::string& logout();
    static const std::string& todayMeasure();
    static const std::string& todayPoint();
    static const std::string& enterMemberService();
    static const std::string& latestNotice();
    static const std::string& allMembers();
    static const std::string& addNewRecord();
    static const std::string& unitPiece();
    static const std::string& enterMemberPhone();
    static const std::string& qrCardHint();
    static const std::string& welcome();

    // Health profile and measurement history.
    static const std::string& data();
    static const std::string& headImage();
    static const std::string& pleaseEnter();
    static const std::string& sex();
    static const std::string& age();
    static const std::string& weight();
    static const std::string& height();
    // Units have functions of their own, apart from labels such as weight(), so a screen puts
    // label, number and unit together itself.
    static const std::string& unitKg();
    static const std::string& unitCm();
    static const std::string& relativePhone();
    static const std::string& memberCard();
    static const std::string& selectWeight();
    static const std::string& selectHeight();
    static const std::string& healthProfile();
    static const std::string& baseInfo();
    static const std::string& healthInfo();
    // Not the same constant as drugInfo() in the medication group, although the names are close.
    static const std::string& myDrugInfo();
    static const std::string& drugAllergyHistory();
    static const std::string& drugContraindication();
    static const std::string& physicalExamInfo();
    static const std::string& casePhoto();
    static const std::string& chooseFromAlbum();
    static const std::string& healthReport();
    static const std::string& habit();
    static const std::string& labourLevel();
    static const std::string& homeDevice();
    static const std::string& diseaseHistory();
    static const std::string& cardioCerebrovascularDisease();
    static const std::string& drugHistory();
    // This and the following laboratory values are texts only; the class offers no limits for
    // judging a measured number.
    static const std::string& fastingBloodGlucose();
    static const std::string& hba1c();
    static const std::string& totalCholesterol();
    static const std::string& triglyceride();
    static const std::string& hdl();
    static const std::string& ldl();
    static const std::string& hypertension();
    static const std::string& complication();
    static const std::string& diabetes();
    static const std::string& hyperlipidemia();
    static const std::string& noData();
    static const std::string& goAddOne();
    static const std::string& confirmDelete();

    // Measuring devices.
    static const std::string& bound();
    static const std::string& enterDeviceNumber();
    static const std::string& bindDevice();
    static const std::string& selectDevice();
    // Wording only: the limit itself has to be enforced by the code that binds devices. The Bs
    // counterpart is a separate text, so a change of the rule concerns both.
    static const std::string& oneBpDevicePerUser();
    static const std::string& oneBsDevicePerUser();
    static const std::string& wirelessBpMeter();
    static const std::string& wirelessBsMeter();
    static const std::string& bindNow();
    static const std::string& unbind();
    static const std::string& confirmUnbindDevice();
    // Shares its name with std::bind and the socket function bind(); as a class member it does not
    // clash with either.
    static const std::string& bind();
    // There are two texts for a failed binding, so the caller must know the cause before it can
    // choose between this one and bindFailedNotFound().
    static const std::string& bindFailedAlreadyBound();
    static const std::string& bindFailedNotFound();
    static const std::string& bindSucceeded();
    static const std::string& unbindSucceeded();
    // A list of texts in a fixed order; a screen that loops over its size needs no change when a
    // step is added.
    static const std::vector<std::string>& bindBpDeviceSteps();
    static const std::string& whereIsDeviceNumber();
    static const std::string& bpDeviceNumberHint1();
    // The Bp device has two number hints and the Bs device has one, so code shared by both cannot
    // assume the same count.
    static const std::string& bpDeviceNumberHint2();
    static const std::string& bsDeviceNumberHint();
    static const std::string& bloodGlucoseMeasure();
    static const std::string& lastMeasure();
    static const std::string& emptyDateTime();
    static const std::string& insertTestStrip();
    static const std::string& yourResult();
    static const std::string& unitMmolPerL();
    static const std::string& timeSlot();
    // An entry is identified only by its position. Inserting one in the middle shifts those after
    // it, so any code that keeps an index into the list must be changed together with it.
    static const std::vector<std::string>& measureTimeSlots();
    // Nothing here links a measured value to a grade. The caller works out the index and must keep
    // it below size(), because operator[] does not check.
    static const std::vector<std::string>& resultGrades();

    // Member medication.
    static const std::string& unit();
    // The three times are single functions, not a list, so a fourth would need a new function and
    // a change in each place that names them.
    static const std::string& firstTime();
    static const std::string& secondTime();
    static const std::string& thirdTime();
    static const std::string& drugInfo();
    static const std::string& selectDose();
    static const std::string& selectPurchaseAmount();
    static const std::string& drugName();
    static const std::string& drugImage();
    static const std::string& drugSpec();
    static const std::string& manufacturer();
    static const std::string& doseTimes();
    static const std::string& doseAmount();
    static const std::string& doseWithUnit();
    static const std::string& purchaseAmountWithUnit();
    static const std::string& drugReminder();
    static const std::string& timesPerDay();
    static const std::string& addDrug();

    // Coupons and verification.
    static const std::string& used();
    static const std::string& discover();
    static const std::string& verificationHistory();
    static const std::string& verificationCount();
    static const std::string& validity();
    static const std::string& coupon();
    static const std::string& couponName();
    static const std::string& noSuitableCoupon();
    static const std::string& emptyPocket();
    static const std::string& willThinkOfYouFirst();
    static const std::string& couponDetail();
    static const std::string& productIntro();
    static const std::string& changeAnother();
    static const std::string& receiveNow();
    static const std::string& useNow();
    static const std::string& verifyNow();
    static const std::string& shoppingReceipt();
    static const std::string& transactionNumber();
    static const std::string& enterTransactionNumber();
    static const std::string& uploadReceiptPhoto();
    static const std::string& showCodeWhenBuying();

    // Points, missions, rankings and settlement.
    static const std::string& unitYuan();
    // A fixed text, not to be confused with the free function servicePhoneNumber(), which returns
    // an actual number from the settings.
    static const std::string& phoneNumber();
    static const std::string& ranking();
    static const std::string& mission();
    static const std::string& point();
    static const std::string& income();
    static const std::string& currentPoint();
    static const std::string& pointWithdraw();
    static const std::string& totalIncome();
    static const std::string& settlementMethod();
    static const std::string& monthMission();
    static const std::string& monthIncome();
    static const std::string& phoneRecharge();
    static const std::string& alipay();
    static const std::string& bankCard();
    static const std::string& branchBank();
    static const std::string& bank();
    static const std::string& cardNumber();
    // The add texts run parallel to phoneRecharge(), alipay() and bankCard(), and the enter texts
    // below go with them. A further way to withdraw would need its own text in each of these sets.
    static const std::string& addPhoneNumber();
    static const std::string& addAlipayAccount();
    static const std::string& addBankCard();
    static const std::string& selectWithdrawMethod();
    static const std::string& withdrawMethod();
    static const std::string& enterBankCardNumber();
    static const std::string& enterIssuingBank();
    static const std::string& enterCardholderName();
    static const std::string& enterBranchInfo();
    static const std::string& enterAlipayAccount();
    static const std::string& enterPhoneNumber();
    static const std::string& settlementRule();
    // Separate from settlementRule(), so a change in the terms may have to be made in both texts.
    static const std::string& settlementMethodRule();

    // Knowledge and exams.
    static const std::string& unitQuestion();
    static const std::string& examHistory();
    static const std::string& unitLecture();

    // Choice lists of the health profile.
    // Drug history:
    static const std::string& neverTakeDrugs();
    // Each choice is a function of its own, and only the comments bind the choices into lists.
    // Code that builds a list names its entries one by one, so a choice added here appears on no
    // screen until it is added there too.
    static const std::string& diuretics();
    static const std::string& nsaids();
    static const std::string& antihypertensives();
    static const std::string& anticoagulants();
    static const std::string& lipidLoweringDrugs();
    static const std::string& antiarrhythmics();
    static const std::string& betaBlockers();
    static const std::string& antidiabetics();
    static const std::string& positiveInotropes();
    static const std::string& antianginals();
    static const std::string& antithrombotics();
    // Drinking and smoking:
    static const std::string& neverDrinkSmoke();
    // Smoking and drinking have an entry each, but share the single negative entry
    // neverDrinkSmoke(), which fits only a person who does neither.
    static const std::string& smoke();
    static const std::string& drink();
    // Labour intensity:
    static const std::string& bedRest();
    // This group alone has no "never" entry; it starts with bedRest(). Code that treats the first
    // choice of a list as "none of these" must leave it out.
    static const std::string& lightLabour();
    static const std::string& moderateLabour();
    static const std::string& heavyLabour();
    // Diabetes:
    static const std::string& neverHaveDm();
    // Family history also occurs in the hypertension group and twice in the cardio-cerebrovascular
    // one; the prefix tells which list a constant belongs to.
    static const std::string& dmFamilyHistory();
    static const std::string& dmType1();
    static const std::string& dmType2();
    static const std::string& dmGestational();
    static const std::string& dmSpecial();
    // Diabetic complications:
    static const std::string& neverHaveGdc();
    // A list apart from the diabetes one. Nothing here stops a complication from being combined
    // with neverHaveDm(), so any such check belongs to the caller.
    static const std::string& gdcNephropathy();
    static const std::string& gdcRetinopathy();
    static const std::string& gdcFoot();
    static const std::string& gdcInfection();
    static const std::string& gdcSensoryDisorder();
    // Hypertension:
    static const std::string& neverHaveHtn();
    static const std::string& htnFamilyHistory();
    static const std::string& htnPrimary();
    static const std::string& htnSecondary();
    // Hypertensive complications:
    static const std::string& neverHaveHtnc();
    // The prefixes htn and htnc differ by one letter and all these functions have the same type,
    // so mixing up neverHaveHtn() and neverHaveHtnc() still compiles.
    static const std::string& htncEncephalopathy();
    static const std::string& htncArteriosclerosis();
    static const std::string& htncRenalDamage();
    static const std::string& htncRetinal();
    // Cardio-cerebrovascular disease:
    static const std::string& neverHaveCd();
    static const std::string& cdAngina();
    static const std::string& cdHeartFailure();
    static const std::string& cdMyocardialInfarction();
    static const std::string& cdOtherHeartDisease();
    static const std::string& cdFamilyHistory();
    static const std::string& cdHaemorrhagicStroke();
    static const std::string& cdIschaemicStroke();
    // The second family-history entry of this group, next to cdFamilyHistory(); the two are
    // separate choices.
    static const std::string& cdStrokeFamilyHistory();
    // Contraindications:
    static const std::string& neverHaveCtd();
    static const std::string& ctdLiver();
    static const std::string& ctdRenal();
    static const std::string& ctdCardiac();
    static const std::string& ctdPulmonary();
    static const std::string& ctdOedema();
    static const std::string& ctdGastrointestinal();
    // Home devices:
    static const std::string& neverHaveDevice();
    // The choice in the profile's list, separate from wirelessBpMeter() in the device group.
    static const std::string& bpDevice();
    static const std::string& bsDevice();
    // Blood lipids:
    static const std::string& neverHaveAbl();
    // With neverHaveAbl() this makes a list of just two choices, so it works as a yes-or-no
    // question.
    static const std::string& abnormalBloodLipid();
    // Drug allergies:
    static const std::string& neverHaveMah();
    // The list names five substances or drug groups and has no "other" entry, unlike the heart
    // diseases with cdOtherHeartDisease().
    static const std::string& mahPenicillins();
    static const std::string& mahCephalosporins();
    static const std::string& mahSulfonamides();
    static const std::string& mahAspirin();
    static const std::string& mahAllopurinol();
};
