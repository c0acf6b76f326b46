#include "messaging/calls/MeetingVC.h"

#include "messaging/calls/FreeCallTerms.h"
#include "messaging/home/TitleBar.h"

void MeetingVC::viewDidLoad() {
    titlebar::install(*this, "会议室");
    navigationItem().hidesBackButton = true;
    freecall::addTermsAndButton(*view(), "立即加入", [] {});
}
