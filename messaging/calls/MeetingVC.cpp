#include "messaging/calls/MeetingVC.h"

#include "messaging/calls/FreeCallTerms.h"
#include "messaging/home/TitleBar.h"

void MeetingVC::viewDidLoad() {
    titlebar::install(*this, "会议室");
    navigationItem().hidesBackButton = true;
    std::weak_ptr<MeetingVC> weak = selfAs<MeetingVC>();
    freecall::addTermsAndButton(*view(), "立即加入", [weak] {
        if (auto screen = weak.lock()) screen->callUser();
    });
}

void MeetingVC::callUser() { getLeftTime(); }

void MeetingVC::getLeftTime() {}
