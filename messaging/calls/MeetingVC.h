#pragma once
// The meeting-room entry of the staff group chat ("会议室"): the free call's
// terms and "立即加入", which enters the store's voice meeting room: the
// voice room whose keywords name the staff member's branch store, created
// (open to all, kept when its creator leaves) by the first who joins. The
// room screen is the console's, opened through the navigation registry.
// Main thread.

#include "platform/ui/UIViewController.h"

#include <string>

class MeetingVC : public platform::UIViewController {
public:
    // The store's room: its name and the keywords it is found by.
    static constexpr const char* kRoomName = "药师管理组会议室";
    static std::string storeRoomKeywords();

    void viewDidLoad() override;
    void joinStoreRoom();
};
