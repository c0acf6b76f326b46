/*
 * Small helpers shared by the group screens, without state of their own: they reach the shared
 * device, account and registry at the time of the call.
 */
#include "messaging/groups/GroupSupport.h"

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatSupport.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"

namespace groups {

std::shared_ptr<RVGroupManager> groupManager() {
    auto device = RVDevice::sharedInstance();
    // Callers must check for null, since there may be no device yet.
    return device ? device->messageManager() : nullptr;
}

std::string errorText(const RVError& error) {
    // Code 5 with description "busy" gives "errorCode:5", a carriage return and
    // "errorDescription:busy".
    std::string text = "errorCode:" + std::to_string(error.errorCode);
    if (!error.errorDescription.empty()) text += "\rerrorDescription:" + error.errorDescription;
    return text;
}

void showToast(const std::shared_ptr<platform::UIView>& view, const std::string& text) {
    chat::showTextHUD(view, text, 2);
}

std::string currentAccount() { return DemoGlobalClass::sharedInstance().userName().value_or(""); }

bool endsWithAccount(const std::string& memberId, const std::string& account) {
    // The empty checks matter because every text ends with an empty one; without them a missing
    // account would match every member.
    return !memberId.empty() && !account.empty() && memberId.ends_with(account);
}

std::shared_ptr<platform::UIBarButtonItem> backItem(std::function<void()> action) {
    auto button = std::make_shared<platform::UIButton>();
    button->setFrame({0, 0, 20, 20});
    button->setImage(platform::UIImage::imageNamed("title_bar_back"));
    button->setAccessibilityLabel("返回");
    button->addTarget(platform::UIControlEvents::TouchUpInside, std::move(action));
    return platform::UIBarButtonItem::withCustomView(button);
}

void openGroupChat(platform::UIViewController& screen, const std::string& groupId, const std::string& name) {
    auto navigation = screen.navigationController();
    if (!navigation) return;
    auto chat = NavigationRegistry::shared().make("ChatViewController", {{"sessionId", groupId}});
    if (!chat) return;
    if (!name.empty()) chat->setTitle(name);
    // The stack is read before it is replaced: home, list, details becomes home, chat, so going
    // back from the chat leads to the first screen.
    auto stack = navigation->viewControllers();
    if (stack.empty()) return;
    navigation->setViewControllers({stack.front(), chat}, true);
}

std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    // Code points above 0xFFFF need a surrogate pair: "a" followed by U+1F600 counts as 1 + 2 = 3.
    for (char32_t c : platform::TextMeasure::codePoints(text)) units += c > 0xFFFF ? 2 : 1;
    return units;
}

}  // namespace groups
