/*
 * Shows the shared terms with a join button and a title bar. The tap runs through callUser() into
 * getLeftTime(), whose body is empty.
 */
#include "messaging/calls/MeetingVC.h"

#include "messaging/calls/FreeCallTerms.h"
#include "messaging/home/TitleBar.h"
#include "platform/ui/UINavigationController.h"

void MeetingVC::viewDidLoad() {
    initTitleItem();
    std::weak_ptr<MeetingVC> weak = selfAs<MeetingVC>();
    // The button belongs to this screen's view, so a strong capture would keep the screen alive
    // through its own button.
    freecall::addTermsAndButton(*view(), "立即加入", [weak] {
        if (auto screen = weak.lock()) screen->callUser();
    });
}

void MeetingVC::callUser() { getLeftTime(); }

void MeetingVC::getLeftTime() {}

void MeetingVC::initTitleItem() {
    std::weak_ptr<MeetingVC> weak = selfAs<MeetingVC>();
    titlebar::install(*this, "会议室", 15, [weak] {
        if (auto screen = weak.lock()) screen->popViewController();
    });
    navigationItem().hidesBackButton = true;
}

void MeetingVC::popViewController() {
    // Does nothing when the screen is not inside a navigation controller.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
