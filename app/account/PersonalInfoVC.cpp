/*
 * Builds a scrolling column of rows at fixed offsets, starts two requests and fills the rows as
 * the replies arrive. The base information is kept as a working copy in userBaseInfo: the gender
 * sheet and the date picker change that copy and raise the update flag, and the save button sends
 * it. A snapshot taken at sending time lets the reply handler tell whether later edits are still
 * unsaved. The head image takes its own path through PhotoUpload and never touches the copy or the
 * flag.
 */
#include "app/account/PersonalInfoVC.h"

#include "app/core/HMText.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/ActionSheetDatePicker.h"
#include "app/ui/AlertView.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/util/DateUtils.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITabBarController.h"

using namespace platform;

namespace {
const char* const kDateFormat = "yyyy-MM-dd";
const char* const kDefaultBirthday = "1960-01-01";
}  // namespace

// The birthday has to be in kDateFormat, which is also the form the date picker's handler stores.
std::string PersonalInfoVC::ageText(int age, const std::string& birthday) {
    return std::to_string(age) + TextConstants::unitYearsOld() + "/" +
           DateUtils::convertFormat(birthday, kDateFormat, TextConstants::dateFormatChinese());
}

void PersonalInfoVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setNavTitle(TextConstants::personalInfo());
    setHidesBottomBarWhenPushed(true);
    // The bar button belongs to this screen, so a strong capture in its action would keep the
    // screen alive through its own button.
    std::weak_ptr<PersonalInfoVC> weakSelf = selfAs<PersonalInfoVC>();
    addRightBarButtonItem(TextConstants::save(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->rightBarButtonItemClickAction();
    });
    // Each delegate is set before its request goes out. The reply handlers write to rows that
    // initView creates further down, so they rely on being called after this method has built
    // them.
    userBaseInfoBL = std::make_shared<UserBaseInfoBL>();
    userBaseInfoBL->setDelegate(selfAs<PersonalInfoVC>());
    auditInfoBL = std::make_shared<AuditInfoBL>();
    auditInfoBL->setDelegate(selfAs<PersonalInfoVC>());
    userBaseInfoBL->getUserBaseInfo(userInfo().patientId().value_or(""));
    auditInfoBL->getAuditInfo();
    initView();
}

// A template because the rows come in two unrelated styles as far as this code is concerned,
// Style2 and Style3. The row joins the scroll view before its constraints are made, since they
// refer to that view's anchors and need a common ancestor.
template <class Row>
void PersonalInfoVC::place(const std::shared_ptr<Row>& row, double top, double height) {
    scrollView->addSubview(row);
    row->constraints()
        .top(scrollView->topAnchor(), top)
        .left(scrollView->leftAnchor())
        .width(Constants::SCREEN_WIDTH())
        .height(height);
}

void PersonalInfoVC::initView() {
    const double width = Constants::SCREEN_WIDTH();
    scrollView = std::make_shared<UIScrollView>(CGRectMake(0, 0, width, Constants::SCREEN_HEIGHT()));
    // The lowest item, the note, starts at 510 and is 45 high, so it ends at 555 and leaves 25
    // points of room below. Moving or adding rows means adjusting this height too.
    scrollView->setContentSize({width, 580});
    view()->addSubview(scrollView);
    initButtonHeadImg();
    initButtonName();
    initButtonTelephone();
    initButtonQr();
    initButtonMainStore();
    initButtonBranchStore();
    initButtonGender();
    initButtonAge();
    initButtonCertificateImg();
    initLabelBottom();
}

// Turns a member function into a tap handler. The pointer is called on the locked screen, so a tap
// that outlives the screen does nothing.
HMButton::Action PersonalInfoVC::action(void (PersonalInfoVC::*method)()) {
    std::weak_ptr<PersonalInfoVC> weakSelf = selfAs<PersonalInfoVC>();
    return [weakSelf, method] {
        if (auto self = weakSelf.lock()) ((*self).*method)();
    };
}

void PersonalInfoVC::initButtonHeadImg() {
    buttonHeadImg = HMButtonWithStyle3::create(HMText::headImage(), userInfo().headImgUrl(),
                                               UIImage::imageNamed("HeadImgDefault"),
                                               action(&PersonalInfoVC::buttonHeadImgClickAction), false);
    // Offsets are absolute, and each row starts where the one above ends: this one covers 0 to 75,
    // the name row 75 to 120. Changing one height shifts the offset of every row below it.
    place(buttonHeadImg, 0, 75);
}

void PersonalInfoVC::initButtonName() {
    buttonName = HMButtonWithStyle2::create(HMText::name(), HMText::none(), userInfo().realName(), nullptr, true);
    place(buttonName, 75, 45);
}

void PersonalInfoVC::initButtonTelephone() {
    // Starts with the login name from the session; getUserBaseInfoFinished replaces it when the
    // reply carries a telephone.
    buttonTelephone =
        HMButtonWithStyle2::create(HMText::telephone(), HMText::none(), userInfo().userName(), nullptr, true);
    place(buttonTelephone, 120, 45);
}

void PersonalInfoVC::initButtonQr() {
    buttonQr = HMButtonWithStyle2::create(HMText::qrCard(), "", std::nullopt,
                                          action(&PersonalInfoVC::buttonQrClickAction), false);
    place(buttonQr, 165, 45);
    auto qrImage = std::make_shared<UIImageView>(UIImage::imageNamed("QR"));
    buttonQr->addSubview(qrImage);
    qrImage->constraints().right(buttonQr->rightAnchor(), -15).top(buttonQr->topAnchor(), 14).height(17);
}

void PersonalInfoVC::initButtonMainStore() {
    buttonMainStore =
        HMButtonWithStyle2::create(HMText::chain(), HMText::none(), userInfo().mainStoreName(), nullptr, true);
    place(buttonMainStore, 210, 45);
}

void PersonalInfoVC::initButtonBranchStore() {
    buttonBranchStore =
        HMButtonWithStyle2::create(HMText::store(), HMText::none(), userInfo().branchStoreName(), nullptr, true);
    // Last row of its group: it ends at 300 and the gender row starts at 315, so the separator
    // line is dropped before the 15 point gap.
    buttonBranchStore->removeLine();
    place(buttonBranchStore, 255, 45);
}

void PersonalInfoVC::initButtonGender() {
    // Created without a value, because gender comes from the base information reply and not from
    // the session.
    buttonGender = HMButtonWithStyle2::create(HMText::gender(), HMText::none(), std::nullopt,
                                              action(&PersonalInfoVC::buttonGenderClickAction), false);
    place(buttonGender, 315, 45);
}

void PersonalInfoVC::initButtonAge() {
    buttonAge = HMButtonWithStyle2::create(HMText::age(), HMText::none(), std::nullopt,
                                           action(&PersonalInfoVC::buttonAgeClickAction), false);
    buttonAge->removeLine();
    place(buttonAge, 360, 45);
}

void PersonalInfoVC::initButtonCertificateImg() {
    buttonCertificateImg = HMButtonWithStyle3::create(HMText::licensedPharmacist(), std::nullopt,
                                                      UIImage::imageNamed("HeadImgDefault"), nullptr, true);
    buttonCertificateImg->removeLine();
    place(buttonCertificateImg, 420, 75);
}

void PersonalInfoVC::initLabelBottom() {
    auto note = std::make_shared<HMLabel>(HMLabelStyle::Style_44, TextConstants::personalInfoNote());
    note->setTextAlignment(NSTextAlignment::Left);
    // Zero lines means no limit, so the note wraps as far as its 45 point height allows.
    note->setNumberOfLines(0);
    note->setLineBreakMode(NSLineBreakMode::ByCharWrapping);
    scrollView->addSubview(note);
    note->constraints()
        .left(scrollView->leftAnchor(), 15)
        .top(scrollView->topAnchor(), 510)
        .width(Constants::SCREEN_WIDTH() - 30)
        .height(45);
}

void PersonalInfoVC::buttonHeadImgClickAction() {
    // Created on the first tap and reused afterwards, so later picks go through the same upload
    // object.
    if (!photoUpload)
        photoUpload = PhotoUpload::make(selfAs<PersonalInfoVC>(), ImageType::HEAD_IMG, &PersonalInfoVC::headImgUploaded);
    photoUpload->choose();
}

void PersonalInfoVC::headImgUploaded(const std::shared_ptr<UIImage>& picture, const std::string&) {
    buttonHeadImg->imgView->setImage(picture);
}

void PersonalInfoVC::buttonQrClickAction() {
    if (auto card = NavigationRegistry::shared().make(screenkey::kQrCard)) pushTo(card);
}

void PersonalInfoVC::buttonGenderClickAction() {
    if (!userBaseInfo) return;
    std::weak_ptr<PersonalInfoVC> weakSelf = selfAs<PersonalInfoVC>();
    // A factory of handlers: choose(1) yields the action for male and choose(2) the one for
    // female, each with its own weak reference to the screen.
    auto choose = [weakSelf](std::int64_t gender) {
        return [weakSelf, gender](UIAlertAction&) {
            if (auto self = weakSelf.lock()) self->chooseGender(gender);
        };
    };
    auto sheet = UIAlertController::alertControllerWithTitle("", "", UIAlertControllerStyle::ActionSheet);
    sheet->tintColor = ColorConstants::color4();
    sheet->addAction(UIAlertAction::actionWithTitle(TextConstants::cancel(), UIAlertActionStyle::Cancel));
    sheet->addAction(UIAlertAction::actionWithTitle(TextConstants::male(), UIAlertActionStyle::Default, choose(1)));
    sheet->addAction(UIAlertAction::actionWithTitle(TextConstants::female(), UIAlertActionStyle::Default, choose(2)));
    presentViewController(sheet, true);
}

void PersonalInfoVC::chooseGender(std::int64_t gender) {
    // Picking the gender already set leaves the update flag alone. An unset gender equals neither
    // 1 nor 2, so a first choice always counts as a change.
    if (!userBaseInfo || userBaseInfo->gender == gender) return;
    userBaseInfo->gender = gender;
    setIsUpdate(true);
    buttonGender->setContent(gender == 1 ? TextConstants::male() : TextConstants::female());
}

void PersonalInfoVC::buttonAgeClickAction() {
    if (!userBaseInfo) return;
    // The stored birthday is used only when an age is present as well; otherwise the picker opens
    // at 1960-01-01.
    const std::string start = userBaseInfo->age ? userBaseInfo->birthday.value_or(kDefaultBirthday) : kDefaultBirthday;
    auto startDate = DateUtils::dateFromString(start, kDateFormat);
    // A stored birthday that cannot be parsed falls back to the default too, so the dereference
    // below depends on kDefaultBirthday matching kDateFormat.
    if (!startDate) startDate = DateUtils::dateFromString(kDefaultBirthday, kDateFormat);
    std::weak_ptr<PersonalInfoVC> weakSelf = selfAs<PersonalInfoVC>();
    auto picker = std::make_shared<ActionSheetDatePicker>(
        TextConstants::selectTime(), UIDatePickerMode::Date, *startDate, [weakSelf](UIDatePicker::Date date) {
            auto self = weakSelf.lock();
            // The picker may report after the screen has gone, hence the check on both the screen
            // and its data.
            if (!self || !self->userBaseInfo) return;
            self->userBaseInfo->birthday = DateUtils::stringFromDate(date, kDateFormat);
            // Age is derived from the string stored just above, so the two steps cannot be swapped
            // and the pair stays consistent.
            self->userBaseInfo->age = DateUtils::getAge(*self->userBaseInfo->birthday);
            self->setIsUpdate(true);
            self->showAge();
        });
    picker->show(selfAs<PersonalInfoVC>());
}

// Age decides what is shown: without one the row falls back to the placeholder, even if a birthday
// exists.
void PersonalInfoVC::showAge() {
    if (userBaseInfo && userBaseInfo->age) {
        buttonAge->setContent(ageText(*userBaseInfo->age, userBaseInfo->birthday.value_or("")));
    } else {
        buttonAge->setContent(HMText::none());
    }
}

void PersonalInfoVC::rightBarButtonItemClickAction() {
    if (!isUpdate() || !userBaseInfo) {
        AlertView::showAlert(HMText::updateSuccess());
        return;
    }
    // Copied by value before sending, so edits made while the request runs change userBaseInfo but
    // not this snapshot.
    sentUserBaseInfo_ = userBaseInfo;
    userBaseInfoBL->updateUserBaseInfo(userInfo().patientId().value_or(""), *userBaseInfo);
}

void PersonalInfoVC::updateUserBaseInfoFinished() {
    // A change made while the update was on its way is still to be saved.
    setIsUpdate(userBaseInfo != sentUserBaseInfo_);
    sentUserBaseInfo_.reset();
    AlertView::showAlert(HMText::updateSuccess());
}

void PersonalInfoVC::getUserBaseInfoFinished(const UserBaseInfoModel& model) {
    userBaseInfo = model;
    if (model.birthday && !model.birthday->empty()) showAge();
    // Absent and 0 both mean no gender to show, and the placeholder stays. Of the remaining
    // values, 1 shows male and any other shows female.
    if (model.gender && *model.gender != 0) {
        buttonGender->setContent(*model.gender == 1 ? TextConstants::male() : TextConstants::female());
    }
    if (model.telephone && !model.telephone->empty()) buttonTelephone->setContent(*model.telephone);
}

void PersonalInfoVC::getAuditInfoFinished(const AuditInfoModel& auditInfo) {
    const std::string url = auditInfo.certificateImgUrl.value_or("");
    // Without an address the default picture set at creation stays in place; with one, that
    // picture is passed along as the placeholder.
    if (!url.empty()) setImageWithURL(buttonCertificateImg->imgView, url, UIImage::imageNamed("HeadImgDefault"));
}
