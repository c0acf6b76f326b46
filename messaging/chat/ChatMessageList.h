#pragma once
// The conversation's message list: the messages of its session from the
// local IM database, fifteen at a time (older pages through a load-more row
// at the top), new ones appended as they are sent or received, the results
// of sends and downloads shown in their rows, the time labels, the row
// heights (worked out once per message) and the cells with the article card.
// It owns the rows, their heights, the table and the one pending load; what
// a user does on a row goes to the screen through Events. Main thread: its
// notifications are handled on the main loop (a deletion announced on
// another thread is moved there).

#include "messaging/chat/ChatMode.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UITableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Scroll the last row into view, and load the next older page (both without
// object; every open conversation follows them).
inline constexpr const char* KNOTIFICATION_ScrollTable = "KNOTIFICATION_ScrollTable";
inline constexpr const char* KNOTIFICATION_RefreshMoreData = "KNOTIFICATION_RefreshMoreData";

struct RVMessage;

namespace platform {
class UIGestureRecognizer;
}

class ChatMessageList : public platform::UITableViewDataSource,
                        public platform::UITableViewDelegate,
                        public std::enable_shared_from_this<ChatMessageList> {
public:
    static constexpr int kPageSize = 15;

    struct Events {
        // A long press on a message's bubble (the edit menu).
        std::function<void(platform::UIGestureRecognizer&)> bubbleLongPressed;
        // The list was dragged or tapped (the toolbar closes).
        std::function<void()> touched;
    };

    ChatMessageList(ChatMode mode, Events events);
    ~ChatMessageList() override;

    // The table in the view, with the first page.
    void build(platform::UIView& view, platform::CGRect frame);
    // Follows the messages, send and download results, deletions and its own
    // scroll and load requests (again after each call, never twice).
    void observe();
    // Leaves the scroll and load requests (the screen is going).
    void stopScrollingAndLoading();

    // Without a notification: the first page; with a message notification:
    // appends the message when it belongs to this session.
    void refreshTableView(const platform::NSNotification* notification);
    void loadMoreMessage();
    void scrollViewToBottom(bool animated);
    void scrollTableView();
    void clearMessageArray(const platform::NSNotification& notification);
    void clearTableView();
    // The article card: "title", "text" (summary) and "imgUrl".
    std::shared_ptr<platform::UIView> bubbleView(const ChatMode::Dictionary& article, bool own, int position);

    // The rows: messages oldest first; an empty pointer at index 0 stands
    // for the older messages not loaded yet.
    const std::vector<std::shared_ptr<RVMessage>>& messageArray() const { return messageArray_; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return tableView_; }
    std::optional<int> rowOfMessageId(const std::string& messageId) const;
    // Draws the row's cell again from its message.
    void reloadRow(int row);
    // The message moves to the end of the list (a re-send).
    void moveToEnd(const std::shared_ptr<RVMessage>& message);
    // Deletes the row's message from the store and the list; the
    // conversation's summary takes the message before the newest.
    void deleteRow(int row);

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;

private:
    void messageChanged(const platform::NSNotification& notification);
    void sendMessageCompletion(const platform::NSNotification& notification);
    void downloadMediaAttachFileCompletion(const platform::NSNotification& notification);
    void scheduleScrollTable();
    std::shared_ptr<platform::UITableViewCell> articleCell(platform::UITableView& tableView, const RVMessage& message);

    const ChatMode mode_;
    const Events events_;
    std::vector<std::shared_ptr<RVMessage>> messageArray_;
    // What the height of each message's row is made of (dropped with its row).
    struct RowMetrics {
        double body = 0;
        bool measured = false;
        bool showTime = false;
        bool timeDecided = false;
    };
    std::unordered_map<const RVMessage*, RowMetrics> rowMetrics_;
    std::shared_ptr<platform::UITableView> tableView_;
    // A load of older messages is on its way (the load-more row asked once).
    bool loadMorePending_ = false;
    platform::NotificationObserverToken scrollObserver_;
    platform::NotificationObserverToken moreDataObserver_;
};
