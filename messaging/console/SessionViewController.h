#pragma once
// The console home's first tab ("沟通"): the conversations of the signed-in
// IM account's local store, newest first, with the group notices' session;
// each row with its name, portrait, last text, time, unread count and, for a
// group whose notifications are off, the do-not-disturb mark. A row opens
// its conversation (the desk's after its consultation started) or the group
// notices through the home; a long press deletes a conversation. A header
// over the list tells while the IM connection is being made or has failed.

#include "messaging/RVSession.h"
#include "messaging/demo/SlideSwitchSubview.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SessionViewController : public platform::UIViewController,
                              public SlideSwitchSubview,
                              public platform::UITableViewDataSource,
                              public platform::UITableViewDelegate {
public:
    ~SessionViewController() override;

    void viewDidLoad() override;
    // Reloads the list from the store on the next turn of the main loop.
    void prepareDisplay() override;
    // "今天 HH:mm:ss", "昨天 HH:mm:ss" (the day before today in this year),
    // "MM-dd HH:mm:ss" (another day of this year) or "yyyy-MM-dd HH:mm:ss".
    static std::string getDateDisplayString(std::int64_t milliseconds);
    // 0 connecting, 1 failed, 2 connected (no header).
    void updateLoginStates(int state);

    const std::vector<std::shared_ptr<RVSession>>& sessionArray() const { return sessionArray_; }
    const std::shared_ptr<platform::UITableView>& tableView() const override { return tableView_; }

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

private:
    void reload();
    void connectionChanged(const platform::NSNotification& notification);
    void cellLongPress(platform::UIGestureRecognizer& recognizer);
    void openDesk();

    std::vector<std::shared_ptr<RVSession>> sessionArray_;
    std::shared_ptr<platform::UITableView> tableView_;
};
