/*
 * Turns a long press into a confirmed deletion in three stages: offer finds the pressed session
 * and presents a sheet, the sheet's delete action calls deleteSession, and that posts the database
 * work to the main loop. The caller's vector is shared by reference through all of them, so it
 * must belong to the list screen and may be touched only while that screen is alive.
 */
#include "messaging/home/SessionDeletion.h"

#include "messaging/DeviceDBHelper.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/home/SessionViewCell.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UITableView.h"

namespace sessiondeletion {

using namespace platform;

namespace {

void deleteSession(UIViewController& list, const std::shared_ptr<RVSession>& session,
                   const std::shared_ptr<UITableView>& table, std::vector<std::shared_ptr<RVSession>>& sessions) {
    auto hud = chat::ProgressHUD::show(list.view(), "删除该会话");
    std::weak_ptr<UIViewController> weak = std::static_pointer_cast<UIViewController>(list.shared_from_this());
    std::weak_ptr<UITableView> weakTable = table;
    // Posting lets this method return with the progress box up before the deletion runs. The
    // session is held strongly, so it outlives any rebuild of the list.
    MainLoop::shared().post([weak, weakTable, session, &sessions, hud] {
        // Group notices are cleared as a whole table, while other sessions are deleted by their
        // id.
        if (session->type == RVSession::kGroupNoticeType) {
            DeviceDBHelper::sharedInstance().clearGroupMessageTable();
        } else {
            DeviceDBHelper::sharedInstance().deleteAllMessageOfSession(session->sessionId);
        }
        hud->hide();
        auto screen = weak.lock();
        auto shown = weakTable.lock();
        // The messages are deleted even if the screen has closed; what is skipped then is the list
        // update, because sessions would refer to a vector that no longer exists.
        if (!screen || !shown) return;
        // Compares pointers, not ids, so it removes the very object that was pressed.
        std::erase(sessions, session);
        shown->reloadData();
    });
}

}  // namespace

void offer(UIGestureRecognizer& recognizer, UIViewController& list, const std::shared_ptr<UITableView>& table,
           std::vector<std::shared_ptr<RVSession>>& sessions) {
    // A long press reports several states, and reacting to the first alone gives one sheet per
    // press. An empty list still has its blank row, which offers nothing to delete.
    if (recognizer.state() != UIGestureRecognizerState::Began || sessions.empty() || !table) return;
    const CGPoint point = recognizer.locationInView(table);
    std::optional<NSIndexPath> path;
    for (int row = 0; row < static_cast<int>(sessions.size()); ++row) {
        // Point and rectangles are both in the table's coordinates, so scrolling doesn't matter.
        // With rows 52 high and no header, a press at y 120 falls in row 2, which spans 104 to
        // 156.
        if (table->rectForRowAtIndexPath({0, row}).contains(point)) path = NSIndexPath{0, row};
    }
    if (!path) return;
    // The session the press began on, whatever the list shows by the time
    // the sheet is answered.
    auto session = sessions[path->row];
    auto cell = std::dynamic_pointer_cast<SessionViewCell>(table->cellForRowAtIndexPath(*path));
    // If no conversation cell is returned for the row, the sheet appears with an empty title.
    auto sheet = UIAlertController::alertControllerWithTitle(cell ? cell->nameLabel->text() : "", "",
                                                             UIAlertControllerStyle::ActionSheet);
    std::weak_ptr<UIViewController> weak = std::static_pointer_cast<UIViewController>(list.shared_from_this());
    sheet->addAction(UIAlertAction::actionWithTitle(
        "删除", UIAlertActionStyle::Destructive, [weak, weakTable = std::weak_ptr(table), session, &sessions](UIAlertAction&) {
            auto screen = weak.lock();
            if (auto shown = weakTable.lock(); screen && shown) deleteSession(*screen, session, shown, sessions);
        }));
    sheet->addAction(UIAlertAction::actionWithTitle("取消", UIAlertActionStyle::Cancel, {}));
    list.presentViewController(sheet, true);
}

}  // namespace sessiondeletion
