#include "messaging/calls/MeetingVC.h"

#include "app/core/UserInfo.h"
#include "app/screens/IMDeviceForUser.h"
#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVDevice.h"
#include "messaging/calls/FreeCallTerms.h"
#include "messaging/home/TitleBar.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/ui/UINavigationController.h"

std::string MeetingVC::storeRoomKeywords() {
    return "store" + UserInfo::sharedInstance().branchStoreId().value_or("");
}

void MeetingVC::viewDidLoad() {
    titlebar::install(*this, "会议室");
    navigationItem().hidesBackButton = true;
    std::weak_ptr<MeetingVC> weak = selfAs<MeetingVC>();
    freecall::addTermsAndButton(*view(), "立即加入", [weak] {
        if (auto screen = weak.lock()) screen->joinStoreRoom();
    });
}

void MeetingVC::joinStoreRoom() {
    auto device = imDeviceForUser();
    auto manager = device ? device->meetingManager() : nullptr;
    if (!manager) return;
    const std::string keywords = storeRoomKeywords();
    rooms::showWaiting(view());
    std::weak_ptr<MeetingVC> weak = selfAs<MeetingVC>();
    manager->listAllMultMeetingsByMeetingType(
        rooms::kVoiceRoom, keywords,
        [weak, keywords](const RVError& error, const std::vector<RVMultiVoiceMeetingRoom>& found) {
            rooms::hideWaiting();
            auto screen = weak.lock();
            auto navigation = screen ? screen->navigationController() : nullptr;
            if (!navigation) return;
            if (!error.succeeded()) {
                rooms::showFailure(screen->view(), error);
                return;
            }
            // Rooms are found by a part of their name or keywords: only the
            // one with exactly the store's keywords is the store's.
            ScreenArguments room{{"roomName", std::string(kRoomName)}, {"keywords", keywords}};
            for (const auto& candidate : found) {
                if (candidate.keywords != keywords) continue;
                room = {{"roomNo", candidate.roomNo}, {"roomName", candidate.roomName}, {"creator", candidate.creator}};
                break;
            }
            if (auto entered = NavigationRegistry::shared().make("ChatRoomViewController", room))
                navigation->pushViewController(entered, true);
        });
}
