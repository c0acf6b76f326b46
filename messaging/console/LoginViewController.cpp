/*
 * Builds the login form and runs the login from the button to the console home. nextBtnClicked()
 * checks the account, points the delegate helper and the local store at it, then hands the request
 * to the device; the completion either records the account and calls LoginSuccess() or, if nothing
 * was answered, calls keepSignedInAccount(). DemoGlobalClass holds the name of the account signed
 * in, which this code changes only on success, so a failed login can still find the earlier one.
 * requestMd5() and valiMobile() stand apart from this path.
 */
#include "messaging/console/LoginViewController.h"

#include "app/screens/IMDeviceForUser.h"
#include "app/screens/NavigationRegistry.h"
#include "app/ui/util/StringUtils.h"
#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/console/ConsoleText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/HTTPOperation.h"
#include "platform/net/URLQuery.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"

#include <regex>

using namespace platform;

namespace {

constexpr const char* kSignaturePath = "/signserver/auth/genSig";

// The UTF-8 text's number of characters.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80; every
    // other byte starts a character. "手机1" is 3 + 3 + 1 = 7 bytes and counts as 3.
    for (unsigned char c : text) count += (c & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// After a login refused before it was sent (the facade's own check), the
// account still signed in is still connected and receiving: it gets its own
// store back, so that its messages are not filed in the refused account's.
// After a login the service answered, the connection of the account signed
// in is gone and the refused account's store stays open; with none signed
// in, the store opened for the login stays open too.
void keepSignedInAccount() {
    const std::optional<std::string> signedIn = DemoGlobalClass::sharedInstance().userName();
    // Set even when nobody is signed in, so the helper no longer holds the refused account; the
    // store is reopened only for a name that is not empty.
    DeviceDelegateHelper::sharedInstance()->setConsoleAccount(signedIn);
    if (signedIn && !signedIn->empty()) DeviceDBHelper::sharedInstance().openDataBasePath(*signedIn);
}

}  // namespace

void LoginViewController::viewDidLoad() {
    prepareUI();
    UIApplication::sharedApplication().setStatusBarStyle(UIStatusBarStyle::LightContent);
}

void LoginViewController::prepareUI() {
    view()->setBackgroundColor(UIColor::whiteColor());
    navigationItem().title = "TessalineIM";
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->tintColor = UIColor::redColor();
        navigation->navigationBar()->barTintColor = UIColor::redColor();
    }
    std::weak_ptr<LoginViewController> weak = selfAs<LoginViewController>();
    auto modes = UIBarButtonItem::withTitle("切换登录模式", UIBarButtonItemStyle::Done, [weak] {
        if (auto self = weak.lock()) self->switchLoginAuthType();
    });
    modes->tintColor = UIColor::whiteColor();
    navigationItem().setRightBarButtonItem(modes);

    userName_ = std::make_shared<UITextField>(CGRectMake(30, 90, 260, 30));
    userName_->setBorderStyle(UITextBorderStyle::Line);
    userName_->setKeyboardType(UIKeyboardType::NumberPad);
    userName_->setPlaceholder("请输入手机号");
    userName_->setText(NSUserDefaults::standardUserDefaults().stringForKey(kLastUserKey).value_or(""));
    view()->addSubview(userName_);

    password_ = std::make_shared<UITextField>(CGRectMake(30, userName_->frame().maxY() + 15, 260, 30));
    password_->setBorderStyle(UITextBorderStyle::Line);
    password_->setSecureTextEntry(true);
    password_->setPlaceholder("输入VoIP密码");
    view()->addSubview(password_);

    nextBtn_ = std::make_shared<UIButton>(UIButtonType::Custom);
    nextBtn_->setFrame(CGRectMake(10, password_->frame().maxY() + 15, 300, 45));
    nextBtn_->setBackgroundImage(UIImage::imageNamed("select_account_button"));
    nextBtn_->setTitle("登录");
    nextBtn_->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->nextBtnClicked();
    });
    view()->addSubview(nextBtn_);
}

void LoginViewController::touchesEnded(const UITouchSet&) { console::endEditing(); }

void LoginViewController::nextBtnClicked() {
    const std::string account = String::trimmed(userName_->text());
    if (account.empty()) {
        std::make_shared<UIAlertView>("提示", "账号为空", nullptr, "确定")->show();
        return;
    }
    console::endEditing();
    auto device = imDeviceForUser();
    // Without a device the login ends here, before the saved account, the globals or the store
    // have been touched.
    if (!device) return;
    auto& defaults = NSUserDefaults::standardUserDefaults();
    // Stored before the outcome is known, so a refused account is also offered the next time the
    // form loads.
    defaults.setString(account, kLastUserKey);
    defaults.synchronize();

    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    RVLoginInfo info;
    info.username = account;
    info.userPassword = String::trimmed(password_->text());
    info.appKey = global.appKey();
    info.appToken = global.appToken();
    info.authType = 1;
    info.mode = 1;
    auto progress = chat::ProgressHUD::show(view(), "正在登录...");
    global.setUserPassword(*info.userPassword);
    DeviceDBHelper::sharedInstance().openDataBasePath(account);

    // The messaging delegate hears the connection and the profile version,
    // which come before the login's completion, for this account.
    auto helper = DeviceDelegateHelper::sharedInstance();
    // Set before the delegate is attached, so its first callback already finds the account.
    helper->setConsoleAccount(account);
    device->setDelegate(helper);
    // Whether the service answered this login (a connection result came).
    auto answered = std::make_shared<bool>(false);
    auto& center = NSNotificationCenter::defaultCenter();
    // Registered before login() so that no result is missed. kConnecting only reports an attempt
    // under way, and a notification without an RVError says nothing, so neither counts as an
    // answer. The flag is shared because both closures can outlive this method.
    const NotificationObserverToken heard =
        center.addObserverForName(KNOTIFICATION_onConnected, [answered](const NSNotification& notification) {
            const RVError* state = notification.objectAs<RVError>();
            if (state && state->errorCode != rvfacade::kConnecting) *answered = true;
        });
    std::weak_ptr<LoginViewController> weak = selfAs<LoginViewController>();
    // The box is held strongly and the screen weakly: the box is hidden even when the screen has
    // gone. The observer goes first, on success and failure alike, or it would go on hearing later
    // connections.
    device->login(info, [weak, account, answered, heard, progress](const RVError& error) {
        NSNotificationCenter::defaultCenter().removeObserver(heard);
        progress->hide();
        if (error.errorCode != 200) {
            Log::info("the console login of " + account + " failed: " + std::to_string(error.errorCode));
            if (!*answered) keepSignedInAccount();
            return;
        }
        // Until this line the name is still that of the account signed in before, which
        // keepSignedInAccount() reads after a failure; setting it earlier would make that reopen
        // the refused account's store.
        DemoGlobalClass::sharedInstance().setUserName(account);
        if (auto self = weak.lock()) self->LoginSuccess();
    });
}

void LoginViewController::LoginSuccess() {
    auto navigation = navigationController();
    auto home = NavigationRegistry::shared().make("MainViewController");
    // With no navigation controller, or no screen from the registry, the account stays signed in
    // but nothing is pushed.
    if (navigation && home) navigation->pushViewController(home, true);
}

void LoginViewController::requestMd5() {
    const std::string server = Settings::shared().string("SIGNATURE_SERVER_URL", "");
    if (server.empty()) return;
    HTTPRequest request;
    request.url = URLQuery::appendToURL(
        server + kSignaturePath, {{"appid", DemoGlobalClass::sharedInstance().appKey()},
                                  {"username", userName_ ? userName_->text() : ""},
                                  {"timestamp", NSDateFormatter("yyyyMMddHHmmss").stringFromDate(NSDate::date())}});
    request.timeout = 10;
    // The callbacks hold nothing of the screen, so a reply can arrive after it is gone. An error
    // leaves receiveData as it was.
    HTTPClient::shared().enqueue(HTTPOperation::make(
        std::move(request),
        [](const HTTPResponse& response) { DemoGlobalClass::sharedInstance().setReceiveData(response.body); },
        [](const HTTPError&) {}));
}

std::optional<std::string> LoginViewController::valiMobile(const std::string& mobile) {
    // Counts characters, not bytes: four Chinese characters take 12 bytes but count as 4 and get
    // the length message. A text longer than 11 passes here and fails the patterns below.
    if (characterCount(mobile) < 11) return "手机号长度只能是11位";
    static const std::regex kMobile(R"(^((13[4-9])|(147)|(15[0-2,7-9])|(178)|(18[2-4,7-8]))\d{8}|(1705)\d{7}$)");
    static const std::regex kUnicom(R"(^((13[0-2])|(145)|(15[5-6])|(176)|(18[5,6]))\d{8}|(1709)\d{7}$)");
    static const std::regex kTelecom(R"(^((133)|(153)|(177)|(18[0,1,9]))\d{8}$)");
    for (const std::regex* pattern : {&kMobile, &kUnicom, &kTelecom}) {
        // The whole text has to match, and each alternative is 11 long: 138 plus eight digits fits
        // the first pattern, 1705 plus seven its other half. One match is enough.
        if (std::regex_match(mobile, *pattern)) return std::nullopt;
    }
    return "请输入正确的电话号码";
}
