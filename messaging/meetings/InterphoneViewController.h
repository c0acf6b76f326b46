#pragma once
// The intercom list: the ids of the intercom rooms the user was invited to
// (DemoGlobalClass interphoneArray, kept by the messaging delegate). A tap
// joins the room (leaving the current one first) and opens the room screen;
// "发起对讲" leaves any room and opens the creation screen. An invitation
// (201) or the end of a room (204) refreshes the list on screen. Main thread.

#include "clientlib/RVMeeting.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class IntercomingViewController;
namespace chat {
class ProgressHUD;
}

class InterphoneViewController : public platform::UIViewController,
                                 public platform::UITableViewDataSource,
                                 public platform::UITableViewDelegate {
public:
    ~InterphoneViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void viewRefresh();
    void onReceiveInterphoneMsg(const RVInterphoneMeetingMsg& message);
    void joinInterphone(const std::string& interphoneId);
    void startInterphone();
    void returnClicked();

    // The invitation list this screen shows (the global list itself).
    const std::vector<std::string>& interphoneIdArray() const;
    const std::shared_ptr<platform::UITableView>& interphoneListView() const { return interphoneListView_; }
    const std::shared_ptr<platform::UIView>& noneView() const { return noneView_; }

    // Opens the room screen for the id, with this list as the way back.
    void pushRoom(const std::string& interphoneId);

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

private:
    bool observing_ = false;
    // The indicator of a join still waiting for its room; leaving the
    // meeting forgets that join, which then never completes.
    std::shared_ptr<chat::ProgressHUD> joining_;
    std::shared_ptr<platform::UITableView> interphoneListView_;
    std::shared_ptr<platform::UIView> noneView_;
};
