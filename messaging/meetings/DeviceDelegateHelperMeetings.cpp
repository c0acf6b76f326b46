// The meeting notices of the IM facade's delegate: the intercom invitation
// list and the two meeting notifications.

#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDelegateHelper.h"
#include "messaging/MessagingNotifications.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kInvited = 201;
constexpr std::uint32_t kInterphoneOver = 204;

// Keeps the shared list of intercom rooms with an open invitation: type 201 adds the room and type
// 204 takes it out, while other types and an empty id change nothing.
void updateInvitations(const RVInterphoneMeetingMsg& message) {
    if (message.interphoneId.empty()) return;
    std::vector<std::string>& invitations = DemoGlobalClass::sharedInstance().interphoneArray();
    auto found = std::find(invitations.begin(), invitations.end(), message.interphoneId);
    // A repeated 201 finds its id and adds no second entry. The push_back may invalidate found,
    // but a message has one type, so the erase below cannot run after it.
    if (message.type == kInvited && found == invitations.end()) invitations.push_back(message.interphoneId);
    if (message.type == kInterphoneOver && found != invitations.end()) invitations.erase(found);
}

}  // namespace

void DeviceDelegateHelper::onReceiveInterphoneMeetingMsg(const RVInterphoneMeetingMsg& message) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // Updated before the post, so an observer that reads interphoneArray on this notice finds it
    // current.
    updateInvitations(message);
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onReceiveInterphoneMeetingMsg,
                                                                         message);
}

void DeviceDelegateHelper::onReceiveMultiVoiceMeetingMsg(const RVMultiVoiceMeetingMsg& message) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // Passed on unchanged; no list is kept for voice rooms here.
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNOTIFICATION_onReceiveMultiVoiceMeetingMsg,
                                                                         message);
}
