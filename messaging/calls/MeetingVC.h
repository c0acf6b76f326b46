#pragma once
// The meeting-room entry of the staff group chat: the free call's terms and
// "立即加入". Joining a meeting room from the staff group chat is not
// settled, so the button does nothing.

#include "platform/ui/UIViewController.h"

class MeetingVC : public platform::UIViewController {
public:
    void viewDidLoad() override;
};
