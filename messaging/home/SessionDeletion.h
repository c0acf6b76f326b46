#pragma once
// Deleting a conversation from a conversation list (the members tab's and
// the IM console's): a long press on a row raises a sheet titled with the
// row's name whose "删除" deletes the conversation's messages, or for the
// group notices' row the notices, under a "删除该会话" progress box. The
// local IM database belongs to the main thread: the deletion runs on the
// main loop's next turn, behind every other use, and the list follows it.

#include "messaging/RVSession.h"

#include <memory>
#include <vector>

namespace platform {
class UIGestureRecognizer;
class UITableView;
class UIViewController;
}  // namespace platform

namespace sessiondeletion {

// On the long press's beginning over a row of the list's sessions, offers
// the deletion of that row's session; once it is deleted it leaves the
// sessions (members of the list, untouched when the list has gone) and the
// table shows them again.
void offer(platform::UIGestureRecognizer& recognizer, platform::UIViewController& list,
           const std::shared_ptr<platform::UITableView>& table, std::vector<std::shared_ptr<RVSession>>& sessions);

}  // namespace sessiondeletion
