// Personal information over HTTPS: the rows from UserInfo and the two
// replies, gender and birthday pending until a save succeeds, the head image
// upload and the certificate photo.

#include "app/account/PersonalInfoVC.h"
#include "app/core/UserInfo.h"
#include "app/ui/ActionSheetDatePicker.h"
#include "app/ui/util/DateUtils.h"
#include "platform/foundation/Base64.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/UIButton.h"
#include "tests/account/AccountTestSupport.h"

#include <gmock/gmock.h>

using namespace accounttest;
using namespace apptest;
using testing::ElementsAre;

namespace {

// Checks a screen that joins fields of the session with two reads made as it opens, and follows an
// edit from the tap to the server. open routes the base information, shows a new screen and waits
// for both reads, so other answers have to be set before it. Edits stay on the screen, and
// isUpdate tells whether there is anything to send. save only presses the button and leaves the
// reply to the caller, because a press without changes sends no request. Pictures go to a second
// server, storage, while the main one hands out the upload token.
const char* const kBaseInfo = R"({"success":true,"error":0,"sex":2,"birthday":"1985-03-09","telephone":"0571-1234"})";

// The audit record routed in SetUp has an empty certificate address, so opening the screen costs
// two reads and no picture download. A test that wants the picture routes its own record before
// calling open.
class PersonalInfoTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        signIn(3);
        server().route("GET", apiPath("/employees/auditInfo"),
                       json(R"({"success":true,"error":0,"certificateImgUrl":""})"));
    }
    void open(const std::string& baseInfo) {
        server().route("GET", apiPath("/profiles/healthProfiles/baseInfos"), json(baseInfo));
        screen = std::make_shared<PersonalInfoVC>();
        show(screen);
        // The two requests are the base information and the audit record.
        finishRequests(2);
    }
    // Does not wait for a request, as there may be none. Callers that expect one follow with
    // finishRequests.
    void save() {
        driver.tap("保存");
        driver.settle();
    }
    // Goes through the picker sheet as a user would, and needs the base information loaded,
    // because before that the tap opens no sheet.
    void chooseBirthday(int year, unsigned month, unsigned day) {
        driver.tap(screen->buttonAge);
        auto sheet = std::dynamic_pointer_cast<ActionSheetDatePicker>(window->topViewController());
        ASSERT_TRUE(sheet);
        // Months and days below ten get a leading zero to fit the format: 1990, 7, 1 becomes
        // 1990-07-01.
        auto date =
            DateUtils::dateFromString(std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month) +
                                          "-" + (day < 10 ? "0" : "") + std::to_string(day),
                                      "yyyy-MM-dd");
        driver.pickDate(sheet->datePicker, *date);
        driver.tap(sheet->buttonDone);
    }
    // Returns the date the picker opens on and cancels the sheet, so the birthday held is not
    // changed. If no sheet opens the result is empty, and the caller's comparison fails instead of
    // the test crashing.
    std::string startOfPicker() {
        driver.tap(screen->buttonAge);
        auto sheet = std::dynamic_pointer_cast<ActionSheetDatePicker>(window->topViewController());
        std::string shown = sheet ? sheet->datePicker->screenText() : "";
        if (sheet) driver.tap(sheet->buttonCancel);
        return shown;
    }

    // Whether the sheet shown draws each of its actions' titles in the secondary grey.
    bool titlesInGrey(std::initializer_list<const char*> titles) const {
        const auto grey = platform::UIColor::colorWithHexString("#9b9b9b");
        for (const char* title : titles) {
            auto views = driver.findAllByText(title);
            // Takes the last match, because a title can also stand on the row behind the sheet:
            // with a man's record that row shows the same word as one of the actions.
            auto button = views.empty() ? nullptr : std::dynamic_pointer_cast<platform::UIButton>(views.back());
            // Compares the colours themselves, not the pointers to them. A missing button or
            // colour counts as a failure.
            if (!button || !button->currentTitleColor() || !(*button->currentTitleColor() == *grey)) return false;
        }
        return true;
    }

    std::shared_ptr<PersonalInfoVC> screen;
};

TEST_F(PersonalInfoTest, RowsComeFromTheSessionAndTheReplies) {
    open(kBaseInfo);
    EXPECT_EQ(screen->buttonName->labelContent->text(), "李已审核");
    EXPECT_EQ(screen->buttonMainStore->labelContent->text(), "康宁大药房");
    EXPECT_EQ(screen->buttonBranchStore->labelContent->text(), "滨江店");
    // The number in the reply is the one shown. The next test covers replies without one.
    EXPECT_EQ(screen->buttonTelephone->labelContent->text(), "0571-1234");
    EXPECT_EQ(screen->buttonGender->labelContent->text(), "女");
    // The age depends on the day the test runs, so the expected text is worked out with the same
    // function instead of being written down.
    auto age = DateUtils::getAge("1985-03-09");
    ASSERT_TRUE(age);
    EXPECT_EQ(screen->buttonAge->labelContent->text(), std::to_string(*age) + "岁/1985年03月09日");
    EXPECT_EQ(startOfPicker(), "1985-03-09");
    EXPECT_TRUE(driver.isShowing("个人信息"));
    auto request = server().requestsTo(apiPath("/profiles/healthProfiles/baseInfos"));
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].queryValue("patientId"), "P10005");
}

TEST_F(PersonalInfoTest, AnEmptyRecordShowsNothingAndThePickerStartsIn1960) {
    struct Case {
        std::string reply;
        std::string gender;
    };
    // A missing gender and 0 both show as none, 1 as male, and 3 as female, just like the 2 in the
    // shared reply. The birthday is blank in the first case and absent from the others, with the
    // same result.
    const Case cases[] = {
        {R"({"success":true,"error":0,"birthday":"","telephone":""})", "无"},
        {R"({"success":true,"error":0,"sex":0})", "无"},
        {R"({"success":true,"error":0,"sex":1})", "男"},
        {R"({"success":true,"error":0,"sex":3})", "女"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        open(c.reply);
        EXPECT_EQ(screen->buttonGender->labelContent->text(), c.gender);
        EXPECT_EQ(screen->buttonAge->labelContent->text(), "无");
        // None of these replies holds a number, so the one shown has to come from the session.
        EXPECT_EQ(screen->buttonTelephone->labelContent->text(), "13800000003");
        EXPECT_EQ(startOfPicker(), "1960-01-01");
    }
}

TEST_F(PersonalInfoTest, TapsBeforeTheBaseInformationChangeNothing) {
    // Holding this reply keeps the screen in the state before its data arrives for as long as the
    // test needs.
    server().route("GET", apiPath("/profiles/healthProfiles/baseInfos"), json(kBaseInfo).heldUntilReleased());
    screen = std::make_shared<PersonalInfoVC>();
    show(screen);
    ASSERT_TRUE(waitForServer([] { return server().heldCount() == 1; }));  // the read is out and held
    driver.tap(screen->buttonGender);
    driver.tap(screen->buttonAge);
    // Neither tap presented a sheet: the navigation controller is still the topmost one in the
    // window.
    EXPECT_EQ(window->topViewController(), navigation());
    EXPECT_FALSE(screen->isUpdate());
    save();
    // With nothing pending, saving reports success at once, even while the read is still out.
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "更新成功", "确定"));
    driver.chooseAlertButton("确定");
    server().releaseHeld();
    // Counts both reads made on opening, which finish here because this test does not go through
    // open.
    finishRequests(2);
    EXPECT_EQ(screen->buttonGender->labelContent->text(), "女");
}

TEST_F(PersonalInfoTest, AChangeStaysPendingUntilASaveSucceeds) {
    open(R"({"success":true,"error":0,"sex":1,"birthday":""})");
    // The gender already held changes nothing: nothing to send.
    driver.tap(screen->buttonGender);
    driver.chooseAlertButton("男");
    // Choosing the value already held is not a change, so the save below succeeds without a
    // request.
    EXPECT_FALSE(screen->isUpdate());
    save();
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "更新成功", "确定"));
    driver.chooseAlertButton("确定");
    EXPECT_TRUE(server().requestsTo(apiPath("/profiles/healthProfiles")).empty());

    driver.tap(screen->buttonGender);
    EXPECT_TRUE(titlesInGrey({"取消", "男", "女"}));
    driver.chooseAlertButton("女");
    chooseBirthday(1990, 7, 1);
    EXPECT_EQ(screen->buttonGender->labelContent->text(), "女");
    auto age = DateUtils::getAge("1990-07-01");
    EXPECT_EQ(screen->buttonAge->labelContent->text(), std::to_string(*age) + "岁/1990年07月01日");
    EXPECT_TRUE(screen->isUpdate());

    // After a refused save the edits must stay pending, so that pressing again sends them without
    // anything being chosen anew.
    server().route("PUT", apiPath("/profiles/healthProfiles"), json(failureReply(403)));
    save();
    finishRequests(1);
    EXPECT_FALSE(driver.isShowing("更新成功"));
    EXPECT_TRUE(screen->isUpdate());

    server().route("PUT", apiPath("/profiles/healthProfiles"), json(R"({"success":true,"error":0})"));
    save();
    finishRequests(1);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "更新成功", "确定"));
    driver.chooseAlertButton("确定");
    EXPECT_FALSE(screen->isUpdate());

    auto sent = server().requestsTo(apiPath("/profiles/healthProfiles"));
    // The refused attempt is in the log as well, so the accepted one is at index 1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].formValue("patientId"), "P10005");
    EXPECT_EQ(sent[1].formValue("sex"), "2");
    EXPECT_EQ(sent[1].formValue("birthday"), "1990-07-01");
    // Only the length of the time stamp is fixed here, not its value.
    EXPECT_EQ(sent[1].formValue("updateTime").size(), 14u);
    // Together with the three values above, the time stamp makes up the whole form.
    EXPECT_EQ(sent[1].form.size(), 4u);

    // Saved: a second press sends nothing.
    save();
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "更新成功", "确定"));
    EXPECT_EQ(server().requestsTo(apiPath("/profiles/healthProfiles")).size(), 2u);
}

TEST_F(PersonalInfoTest, AHeadImageIsKeptOnlyWhenTheStorageTookIt) {
    open(kBaseInfo);
    // Kept to show that a failed upload leaves the very same image object in place, not a copy or
    // a blank.
    auto before = screen->buttonHeadImg->imgView->image();
    storageTakesPictures(false);
    driver.tap(screen->buttonHeadImg);
    EXPECT_TRUE(titlesInGrey({"取消", "拍照", "从相册选择"}));
    driver.chooseAlertButton("拍照");
    driver.settle();
    driver.pickImage(picture());
    // One request to the main server, for the upload token, and one to the storage.
    finishRequests(1, 1);
    EXPECT_TRUE(toastShown("图片上传失败，请重试"));
    EXPECT_EQ(screen->buttonHeadImg->imgView->image(), before);
    EXPECT_EQ(UserInfo::sharedInstance().headImgUrl(), "");
    EXPECT_EQ(server().requestsTo(apiPath("/images/qiniu/upToken"))[0].queryValue("type"), "1");

    storageTakesPictures(true);
    auto chosen = picture();
    driver.tap(screen->buttonHeadImg);
    driver.chooseAlertButton("从相册选择");
    driver.settle();
    driver.pickImage(chosen);
    finishRequests(1, 1);
    // The row shows the picked image object itself, so nothing has to be downloaded again.
    EXPECT_EQ(screen->buttonHeadImg->imgView->image(), chosen);
    // The address the upload hands back is not kept: the session's stays.
    EXPECT_EQ(UserInfo::sharedInstance().headImgUrl(), "");
    auto uploads = storage().requestsTo("/upload");
    // The refused upload counts too: both pictures reached the storage.
    EXPECT_EQ(uploads.size(), 2u);
}

TEST_F(PersonalInfoTest, AnEmptyPatientIdIsStillSent) {
    // Set before open, because the read made on opening already carries the id.
    UserInfo::sharedInstance().setPatientId("");
    open(kBaseInfo);
    auto read = server().requestsTo(apiPath("/profiles/healthProfiles/baseInfos"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].queryValue("patientId"), "");
    server().route("PUT", apiPath("/profiles/healthProfiles"), json(R"({"success":true,"error":0})"));
    driver.tap(screen->buttonGender);
    // The shared reply holds the other gender, so this choice is a real change and the save has
    // something to send.
    driver.chooseAlertButton("男");
    save();
    finishRequests(1);
    EXPECT_THAT(alertTexts(), ElementsAre("操作信息", "更新成功", "确定"));
    auto sent = server().requestsTo(apiPath("/profiles/healthProfiles"));
    ASSERT_EQ(sent.size(), 1u);
    // The key is checked with an empty value: a blank id does not stop either the read or the
    // save.
    EXPECT_EQ(sent[0].formValue("patientId"), "");
    EXPECT_EQ(sent[0].formValue("sex"), "1");
}

TEST_F(PersonalInfoTest, TheCertificatePhotoComesFromTheAuditRecord) {
    const std::string png = *platform::base64Decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAgAAAAICAIAAABLbSncAAAAEUlEQVR4nGPQOvIbK2IYWhIAkEl6QbRZNRcAAAAASUVORK5CYII=");
    storage().route("GET", "/certificate.png", testsupport::CannedReply(200, png, {{"Content-Type", "image/png"}}));
    // Replaces the record from SetUp with one that points at the storage server, whose port is
    // known only at run time.
    server().route("GET", apiPath("/employees/auditInfo"),
                   json(R"({"success":true,"error":0,"certificateImgUrl":"https://127.0.0.1:)" +
                        std::to_string(storage().port()) + R"(/certificate.png"})"));
    open(kBaseInfo);
    // The picture is a third request, which open does not wait for. Its arrival at the server is
    // not enough, as the client may still be reading the answer, so the client must also have no
    // operations left before the image is checked.
    ASSERT_TRUE(waitForServer([] {
        return storage().requestsTo("/certificate.png").size() == 1 &&
               platform::HTTPClient::shared().operationCount() == 0;
    }));
    EXPECT_EQ(server().requestsTo(apiPath("/employees/auditInfo"))[0].queryValue("userId"), "10005");
    auto shown = screen->buttonCertificateImg->imgView->image();
    ASSERT_TRUE(shown);
    // The width identifies the downloaded picture, so a placeholder of another size would not
    // pass.
    EXPECT_EQ(shown->size().width, 8);
}

}  // namespace
