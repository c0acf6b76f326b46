#pragma once
// What the group screens share: the facade's group manager, the error toast
// ("errorCode:%d%@"), the comparison of a member id with the signed-in IM
// account, the back item, and opening a group's chat over the stack's first
// screen. Main thread.

#include "clientlib/RVError.h"
#include "platform/ui/UIBarButtonItem.h"

#include <functional>
#include <memory>
#include <string>

class RVGroupManager;

namespace platform {
class UIView;
class UIViewController;
}  // namespace platform

namespace groups {

// The group manager of the shared facade, or empty without one.
std::shared_ptr<RVGroupManager> groupManager();

// "errorCode:%d" and, when the error has a description, a carriage return
// and "errorDescription:%@".
std::string errorText(const RVError& error);

// A text-only box (margin 10) over the view for 2 seconds.
void showToast(const std::shared_ptr<platform::UIView>& view, const std::string& text);

// The signed-in IM account (DemoGlobalClass userName), empty when none.
std::string currentAccount();

// Whether a member id ends with the account: how the group details tell the
// owner's row of the signed-in account.
bool endsWithAccount(const std::string& memberId, const std::string& account);

// The back item of the group screens (image "title_bar_back").
std::shared_ptr<platform::UIBarButtonItem> backItem(std::function<void()> action);

// Replaces the screen's navigation stack by its first screen and the group's
// chat (titled with the name when one is given).
void openGroupChat(platform::UIViewController& screen, const std::string& groupId, const std::string& name = "");

// The number of UTF-16 code units of a UTF-8 text.
std::size_t utf16Length(const std::string& text);

}  // namespace groups
