#pragma once
// The meeting-room entry of the staff group chat ("会议室"): the free call's
// terms and "立即加入". Joining a meeting room from the staff group chat is
// not settled, so the button sends nothing and changes nothing; the voice
// meeting rooms are the IM console's ("语音群聊").

#include "platform/ui/UIViewController.h"

class MeetingVC : public platform::UIViewController {
public:
    void viewDidLoad() override;
    // "立即加入".
    void callUser();
    // Sends nothing: joining a meeting room from here is not settled.
    void getLeftTime();
    // The left bar item (the messaging screens' title bar) and its back button.
    void initTitleItem();
    void popViewController();
};
