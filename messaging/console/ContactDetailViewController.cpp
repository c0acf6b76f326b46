/*
 * Shows one contact and starts a chat or a call with it. The entries of dict_ fill the header and
 * later supply the arguments for the screens opened from here. The chat button rebuilds the
 * navigation stack, while the call button offers an action sheet whose choices lead through
 * presentCall() to a screen made by name. The button and sheet handlers hold the controller
 * weakly, so they do nothing once it is gone.
 */
#include "messaging/console/ContactDetailViewController.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/AddressBookManager.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/groups/AddressBook.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UINavigationController.h"

using namespace platform;

namespace {

// The call kinds in the order offered, with what each does.
struct CallKind {
    const char* title;
    // A pointer to a member function, so the sheet can be built in a loop and the handler needs no
    // switch over the kinds.
    void (ContactDetailViewController::*action)();
};
constexpr CallKind kCallKinds[] = {{"VoIP音频", &ContactDetailViewController::voipVoiceCall},
                                   {"VoIP视频", &ContactDetailViewController::voipVideoCall},
                                   {"落地电话", &ContactDetailViewController::voipLandingCall},
                                   {"回拨电话", &ContactDetailViewController::voipCallBack}};

std::shared_ptr<UIButton> redButton(CGRect frame, const std::string& title) {
    auto button = std::make_shared<UIButton>(UIButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(UIImage::imageWithColor(*UIColor::redColor()));
    button->setTitle(title);
    return button;
}

}  // namespace

// A missing key and a value that is not text both give an empty string, so callers need no check
// of their own.
std::string ContactDetailViewController::entry(const char* key) const {
    auto it = dict_.find(key);
    const std::string* text = it == dict_.end() ? nullptr : it->second.string();
    return text ? *text : "";
}

void ContactDetailViewController::viewDidLoad() {
    view()->setBackgroundColor(UIColor::whiteColor());
    prepareUI();
}

void ContactDetailViewController::prepareUI() {
    navigationItem().title = "联系人详情";
    // The view hierarchy belongs to this controller and owns the handlers. A strong pointer in
    // them would form a cycle that keeps the screen alive forever.
    std::weak_ptr<ContactDetailViewController> weak = selfAs<ContactDetailViewController>();
    navigationItem().setLeftBarButtonItem(
        UIBarButtonItem::withImage(UIImage::imageNamed("title_bar_back"), UIBarButtonItemStyle::Plain, [weak] {
            if (auto self = weak.lock()) self->returnClicked();
        }));

    auto header = std::make_shared<UIImageView>();
    header->setFrame(CGRectMake(0, 64, 320, 140));
    header->setImage(UIImage::imageNamed("personal_center_bg"));
    view()->addSubview(header);
    auto portrait = std::make_shared<UIImageView>();
    portrait->setFrame(CGRectMake(20, 40, 70, 70));
    auto contact = AddressBookManager::sharedInstance().checkAddressBook(entry("phone"));
    // The stock portrait stands in when the phone number is not in the address book or the contact
    // has no picture.
    portrait->setImage(contact && contact->head ? contact->head : UIImage::imageNamed("personal_portrait"));
    header->addSubview(portrait);
    auto name = std::make_shared<UILabel>(CGRectMake(110, 46, 150, 30));
    name->setFont(UIFont::boldSystemFontOfSize(23));
    name->setTextColor(UIColor::whiteColor());
    name->setBackgroundColor(UIColor::clearColor());
    name->setText(entry("name"));
    header->addSubview(name);
    auto number = std::make_shared<UILabel>(CGRectMake(110, 75, 150, 30));
    number->setTextColor(UIColor::whiteColor());
    number->setBackgroundColor(UIColor::clearColor());
    number->setText(entry("phone"));
    header->addSubview(number);

    // Each button is placed 20 points below the element above it: the header ends at 64 + 140 =
    // 204, so this one starts at 224 and the next at 289.
    auto chat = redButton(CGRectMake(20, header->frame().maxY() + 20, 280, 45), "与TA沟通(IM)");
    chat->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->contactBtnClicked();
    });
    view()->addSubview(chat);
    auto call = redButton(CGRectMake(20, chat->frame().maxY() + 20, 280, 45), "与TA沟通(VoIP)");
    call->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->voipCallBtnTouch();
    });
    view()->addSubview(call);
}

void ContactDetailViewController::returnClicked() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ContactDetailViewController::contactBtnClicked() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto stack = navigation->viewControllers();
    if (stack.empty()) return;
    // Keeps just the root below the chat: a stack of root, list and details becomes root and chat,
    // so going back from the chat leads to the root and not here.
    navigation->setViewControllers({stack.front(), ChatViewController::initWithSessionId(entry("account"))}, true);
}

void ContactDetailViewController::voipCallBtnTouch() {
    auto sheet = UIAlertController::alertControllerWithTitle("呼叫类型", "", UIAlertControllerStyle::ActionSheet);
    std::weak_ptr<ContactDetailViewController> weak = selfAs<ContactDetailViewController>();
    for (const CallKind& kind : kCallKinds) {
        // The kind is copied into the handler, which runs long after the loop has ended.
        sheet->addAction(UIAlertAction::actionWithTitle(kind.title, UIAlertActionStyle::Default, [weak, kind](auto&) {
            if (auto self = weak.lock()) ((*self).*kind.action)();
        }));
    }
    sheet->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, {}));
    presentViewController(sheet, true);
}

// The call screen comes up once the action sheet has gone.
void ContactDetailViewController::presentCall(const char* screen, const PlistValue::Dictionary& arguments) {
    std::weak_ptr<ContactDetailViewController> weak = selfAs<ContactDetailViewController>();
    // Posting lets the sheet's handler return first. The name and arguments are copied because the
    // caller's temporaries are gone by the time the task runs.
    MainLoop::shared().post([weak, screen = std::string(screen), arguments] {
        auto self = weak.lock();
        // Nothing is presented when this screen has gone in the meantime or the registry gives no
        // screen for the name.
        auto call = self ? NavigationRegistry::shared().make(screen, arguments) : nullptr;
        if (call) self->presentViewController(call, true);
    });
}

// Both numbers are the account here; the landline and callback variants pass the phone number as
// "callerNo" and differ from each other only in "callType".
void ContactDetailViewController::voipVoiceCall() {
    presentCall(
        "VoipCallController",
        {{"callerName", entry("name")}, {"callerNo", entry("account")}, {"voipNo", entry("account")}, {"callType", 1}});
}

void ContactDetailViewController::voipVideoCall() {
    // Uses a different screen from the other three kinds, with "callStatus" in place of "callType"
    // and no "callerNo".
    presentCall("VideoViewController",
                {{"callerName", entry("name")}, {"voipNo", entry("account")}, {"callStatus", 0}});
}

void ContactDetailViewController::voipLandingCall() {
    presentCall(
        "VoipCallController",
        {{"callerName", entry("name")}, {"callerNo", entry("phone")}, {"voipNo", entry("account")}, {"callType", 0}});
}

void ContactDetailViewController::voipCallBack() {
    presentCall(
        "VoipCallController",
        {{"callerName", entry("name")}, {"callerNo", entry("phone")}, {"voipNo", entry("account")}, {"callType", 2}});
}
