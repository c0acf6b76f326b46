/*
 * Connects the messaging screens to the navigation registry: a key is paired with a factory that
 * turns the screen arguments into a view controller, so a screen can be opened by name. The
 * sub-areas add their own screens through register functions, which are called from here with the
 * same registry. Where a factory accepts a member dictionary, that dictionary decides which
 * initialiser runs.
 */
#include "messaging/MessagingScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/articles/HuanjiaoCenterVC.h"
#include "messaging/calls/CallBackScreens.h"
#include "messaging/calls/CallScreens.h"
#include "messaging/chat/ChatScreens.h"
#include "messaging/console/ConsoleScreens.h"
#include "messaging/demo/MainViewController.h"
#include "messaging/groups/GroupScreens.h"
#include "messaging/home/HomeViewController.h"
#include "messaging/meetings/IntercomScreens.h"
#include "messaging/meetings/RoomScreens.h"
#include "messaging/remind/RemindMsgVC.h"

namespace {

// Null when "member" is absent and also when its value is not a dictionary, so callers treat both
// alike. The pointer refers into the arguments and must not outlive them.
const platform::PlistValue::Dictionary* memberOf(const ScreenArguments& arguments) {
    auto it = arguments.find("member");
    return it == arguments.end() ? nullptr : it->second.dictionary();
}

}  // namespace

void registerMessagingScreens(NavigationRegistry& registry) {
    registry.add(screenkey::kMembersTab, [](const ScreenArguments&) { return std::make_shared<HomeViewController>(); });
    // The conversation screen's more panel opens these: {"member"} of a
    // one-to-one conversation, else nothing (the centre) or {"title"} (the
    // reminders of a mass message).
    registry.add("HuanjiaoCenterVC",
                 [](const ScreenArguments& arguments) -> std::shared_ptr<platform::UIViewController> {
                     if (auto member = memberOf(arguments)) return HuanjiaoCenterVC::initWithData(*member);
                     return std::make_shared<HuanjiaoCenterVC>();
                 });
    registry.add("RemindMsgVC", [](const ScreenArguments& arguments) -> std::shared_ptr<platform::UIViewController> {
        if (auto member = memberOf(arguments)) return RemindMsgVC::initWithData(*member);
        // Reached only without a member. A missing title, or one that is not text, becomes an
        // empty string, so initWithTitle gets a valid string in either case.
        auto title = arguments.find("title");
        const std::string* text = title == arguments.end() ? nullptr : title->second.string();
        return RemindMsgVC::initWithTitle(text ? *text : "");
    });
    registry.add("MainViewController", [](const ScreenArguments&) { return std::make_shared<MainViewController>(); });
    registerGroupScreens(registry);
    registerConsoleScreens(registry);
    registerCallBackScreens(registry);
    registerRoomScreens(registry);
    registerChatScreens(registry);
    registerIntercomScreens(registry);
    registerCallScreens(registry);
    registry.setIMDelegate(DeviceDelegateHelper::sharedInstance());
}
