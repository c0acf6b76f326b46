/*
 * Feeds a table view with one conversation's messages, paged in from the database and kept current
 * by notifications. messageArray_ holds the rows, oldest first, and a null at its front stands for
 * the load-more row, whose drawing schedules the next page. Later events find their row by message
 * id. rowMetrics_ caches heights by message address, so an entry must go when its message is
 * replaced or leaves the list. build() creates the table and has to run before observe() lets
 * notifications reach it.
 */
#include "messaging/chat/ChatMessageList.h"

#include "app/core/UserInfo.h"
#include "app/ui/ImageViewLoading.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/EmojiConvertor.h"
#include "messaging/IMMsgDBAccess.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/cells/ChatViewFileCell.h"
#include "messaging/chat/cells/ChatViewImageCell.h"
#include "messaging/chat/cells/ChatViewTextCell.h"
#include "messaging/chat/cells/ChatViewVideoCell.h"
#include "messaging/chat/cells/ChatViewVoiceCell.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIPageControl.h"

#include <charconv>
#include <filesystem>
#include <unordered_set>

namespace {

constexpr const char* kArticleMarker = "[患教]";
constexpr const char* kLoadMoreCellId = "cellrefresscellid";
constexpr const char* kArticleCellId = "QVXNewsTableViewCell";
// Reused cells find their subviews again by these tags.
constexpr int kSpinnerTag = 100;
constexpr int kArticleCardTag = 4100;
constexpr int kArticlePortraitTag = 4101;
// A message more than this long after the one above it shows the time.
constexpr std::int64_t kTimeLabelGap = 180000;

// from_chars does not throw and leaves the value alone on failure, so an empty, non-numeric or
// overflowing timestamp counts as 0. Digits before other characters are used: "12a" gives 12.
std::int64_t millisecondsOf(const RVMessage& message) {
    std::int64_t value = 0;
    const auto& text = message.timestamp;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string lastComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The "&" may stand anywhere in the text, even before the marker. bodyHeight and
// cellForRowAtIndexPath both apply this test to the converted text, so a row's height and its kind
// of cell agree.
bool isArticleText(const std::string& text) {
    return text.find(kArticleMarker) != std::string::npos && text.find('&') != std::string::npos;
}

// The article's title, summary and picture from its text: after the marker,
// split at "&".
platform::PlistValue::Dictionary articleOf(const std::string& text) {
    // Text before the marker is dropped. The marker must be present, since the offset is
    // meaningless without it; cellForRowAtIndexPath tests isArticleText before it comes here.
    std::string rest = text.substr(text.find(kArticleMarker) + std::string_view(kArticleMarker).size());
    std::vector<std::string> parts;
    // Splits at the first two "&" and leaves later ones in the picture's address.
    // "T&S&p.png?a=1&b=2" gives "T", "S" and "p.png?a=1&b=2".
    for (std::size_t start = 0;;) {
        const auto amp = rest.find('&', start);
        parts.push_back(rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
        if (amp == std::string::npos || parts.size() == 2) {
            if (amp != std::string::npos) parts.push_back(rest.substr(amp + 1));
            break;
        }
        start = amp + 1;
    }
    // Absent parts become empty strings, so the three lookups below are valid: "T&S" leaves imgUrl
    // empty.
    parts.resize(3);
    return {{"title", parts[0]}, {"text", parts[1]}, {"imgUrl", parts[2]}};
}

// Used in the reuse identifier. A type outside the four named cases is treated as a file, as
// makeCell and bodyHeight do too.
const char* bodyClassName(RVMessageBodyType type) {
    switch (type) {
    case RVMessageBodyType::Text: return "RVTextMessageBody";
    case RVMessageBodyType::Voice: return "RVVoiceMessageBody";
    case RVMessageBodyType::Video: return "RVVideoMessageBody";
    case RVMessageBodyType::Image: return "RVImageMessageBody";
    case RVMessageBodyType::File: break;
    }
    return "RVFileMessageBody";
}

// The side is handed over at creation, so the identifier has to encode it as well; otherwise a
// reused cell could belong to the other side.
std::shared_ptr<ChatViewCell> makeCell(RVMessageBodyType type, bool own, const std::string& identifier) {
    switch (type) {
    case RVMessageBodyType::Text: return ChatViewTextCell::initWithIsSender(own, identifier);
    case RVMessageBodyType::Voice: return ChatViewVoiceCell::initWithIsSender(own, identifier);
    case RVMessageBodyType::Video: return ChatViewVideoCell::initWithIsSender(own, identifier);
    case RVMessageBodyType::Image: return ChatViewImageCell::initWithIsSender(own, identifier);
    case RVMessageBodyType::File: break;
    }
    return ChatViewFileCell::initWithIsSender(own, identifier);
}

// A file body's paths and name as the cells show them: the local file in the
// caches directory, a name from the paths when it has none.
void prepareFileBody(RVFileMessageBody& body) {
    // The body is changed in place. It can pass through here again after its metrics were erased,
    // so rebasing has to accept a path that was already rebased.
    if (!body.localPath.empty()) body.localPath = chat::rebasedToCaches(body.localPath);
    if (!body.displayName.empty()) return;
    if (!body.localPath.empty())
        body.displayName = lastComponent(body.localPath);
    else if (!body.remotePath.empty())
        body.displayName = lastComponent(body.remotePath);
    else
        body.displayName = "无名字";
}

// Measuring also prepares the body: emoji in a text are converted and file paths are rebased
// before the height is taken, so that what is measured is what gets drawn. The casts rely on
// messageBodyType() matching the real class, and on voice, video and image bodies deriving from
// RVFileMessageBody.
double bodyHeight(RVMessageBody& body) {
    switch (body.messageBodyType()) {
    case RVMessageBodyType::Text: {
        auto& text = static_cast<RVTextMessageBody&>(body);
        text.text = EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(std::string_view(text.text));
        return isArticleText(text.text) ? 80 : ChatViewTextCell::getHightOfCellViewWith(body);
    }
    case RVMessageBodyType::Voice:
        prepareFileBody(static_cast<RVFileMessageBody&>(body));
        return ChatViewVoiceCell::getHightOfCellViewWith(body);
    case RVMessageBodyType::Video:
        prepareFileBody(static_cast<RVFileMessageBody&>(body));
        return ChatViewVideoCell::getHightOfCellViewWith(body);
    case RVMessageBodyType::Image:
        prepareFileBody(static_cast<RVFileMessageBody&>(body));
        return ChatViewImageCell::getHightOfCellViewWith(body);
    case RVMessageBodyType::File: break;
    }
    prepareFileBody(static_cast<RVFileMessageBody&>(body));
    return ChatViewFileCell::getHightOfCellViewWith(body);
}

// The name is captured as a bare pointer and must outlive the delay, as the notification constants
// do. Going through a notification means that removing the observer is enough to make a pending
// post harmless to the list.
void postAfter(double seconds, const char* name) {
    platform::MainLoop::shared().postAfter(
        seconds, [name] { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); });
}

}  // namespace

ChatMessageList::ChatMessageList(ChatMode mode, Events events) : mode_(std::move(mode)), events_(std::move(events)) {}

// The observers are registered under this address, so they have to be gone before another object
// can take it.
ChatMessageList::~ChatMessageList() { platform::NSNotificationCenter::defaultCenter().removeObserver(this); }

void ChatMessageList::build(platform::UIView& view, platform::CGRect frame) {
    messageArray_.clear();
    tableView_ = std::make_shared<platform::UITableView>(frame, platform::UITableViewStyle::Plain);
    tableView_->setTableFooterView(std::make_shared<platform::UIView>());
    // Requires that a shared_ptr already owns the list, so build() cannot be called from the
    // constructor.
    auto me = shared_from_this();
    tableView_->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(me));
    tableView_->setTableDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(me));
    tableView_->setBackgroundColor(chat::grey(0.93));
    tableView_->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    auto tap = std::make_shared<platform::UITapGestureRecognizer>();
    // The callback is copied into the handler, so the gesture neither keeps the list alive nor
    // depends on it.
    tap->addTarget([touched = events_.touched](platform::UIGestureRecognizer&) {
        if (touched) touched();
    });
    // Lets the touch continue to the cells; otherwise a recognized tap on the table would cancel
    // it for the views below.
    tap->setCancelsTouchesInView(false);
    tableView_->addGestureRecognizer(tap);
    view.addSubview(tableView_);
}

void ChatMessageList::observe() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    // Dropping the earlier registrations makes a repeated call harmless: without this, one
    // incoming message would be handled twice.
    center.removeObserver(this);
    // The handlers hold the list weakly, so the notification center does not prolong its life.
    std::weak_ptr<ChatMessageList> weak = weak_from_this();
    auto on = [&](const char* name, void (ChatMessageList::*handler)(const platform::NSNotification&)) {
        return center.addObserver(this, name, [weak, handler](const platform::NSNotification& notification) {
            if (auto list = weak.lock()) ((*list).*handler)(notification);
        });
    };
    on(KNOTIFICATION_onMesssageChanged, &ChatMessageList::messageChanged);
    on(KNOTIFICATION_SendMessageCompletion, &ChatMessageList::sendMessageCompletion);
    on(KNotification_DeleteLocalSessionMessage, &ChatMessageList::clearMessageArray);
    on(KNOTIFICATION_DownloadMessageCompletion, &ChatMessageList::downloadMediaAttachFileCompletion);
    // The tokens of this observer and the next are kept so that stopScrollingAndLoading can remove
    // these two and leave the others in place.
    scrollObserver_ = center.addObserver(this, KNOTIFICATION_ScrollTable, [weak](const platform::NSNotification&) {
        if (auto list = weak.lock()) list->scrollTableView();
    });
    moreDataObserver_ =
        center.addObserver(this, KNOTIFICATION_RefreshMoreData, [weak](const platform::NSNotification&) {
            if (auto list = weak.lock()) list->loadMoreMessage();
        });
}

// The four message handlers stay registered, so the list still follows its conversation. A scroll
// or load already scheduled by postAfter finds no observer here.
void ChatMessageList::stopScrollingAndLoading() {
    auto& center = platform::NSNotificationCenter::defaultCenter();
    center.removeObserver(scrollObserver_);
    center.removeObserver(moreDataObserver_);
}

void ChatMessageList::messageChanged(const platform::NSNotification& notification) {
    refreshTableView(&notification);
}

void ChatMessageList::sendMessageCompletion(const platform::NSNotification& notification) {
    auto message = notification.value<std::shared_ptr<RVMessage>>(KMessageKey);
    if (!message || !*message || (*message)->sessionId != mode_.sessionId) return;
    auto row = rowOfMessageId((*message)->messageId);
    if (!row) return;
    // The notification may carry another object for the same message, so the state is copied into
    // the one the list holds, and its row is redrawn in place.
    messageArray_[*row]->messageState = (*message)->messageState;
    reloadRow(*row);
}

void ChatMessageList::downloadMediaAttachFileCompletion(const platform::NSNotification& notification) {
    auto error = notification.value<RVError>(KErrorKey);
    auto message = notification.value<std::shared_ptr<RVMessage>>(KMessageKey);
    if (!error || error->errorCode != 200 || !message || !*message || (*message)->sessionId != mode_.sessionId)
        return;
    auto row = rowOfMessageId((*message)->messageId);
    if (!row) return;
    // Erased before the slot is overwritten, while the old address is still at hand. The new body
    // may need another height, hence the full reload: reloadRow redraws a cell but does not
    // measure it again.
    rowMetrics_.erase(messageArray_[*row].get());
    messageArray_[*row] = *message;
    tableView_->reloadData();
}

// Finds the message by object, not by id, because a re-send changes the id. A message that is not
// in the list is simply appended. Null must not be passed, as it would match the load-more row and
// move that to the end.
void ChatMessageList::moveToEnd(const std::shared_ptr<RVMessage>& message) {
    std::erase(messageArray_, message);
    messageArray_.push_back(message);
    tableView_->reloadData();
}

// Ignores an index outside the list and the load-more row, which has no message to delete.
void ChatMessageList::deleteRow(int index) {
    if (index < 0 || index >= static_cast<int>(messageArray_.size()) || !messageArray_[index]) return;
    // A copy of the pointer, not a reference, since the slot is erased below while the message is
    // still needed.
    auto message = messageArray_[index];
    if (index + 1 == static_cast<int>(messageArray_.size())) {
        // The newest message: the conversation row takes the one before it,
        // also when that one is not loaded yet (above the load-more row).
        std::shared_ptr<RVMessage> previous = index > 0 ? messageArray_[index - 1] : nullptr;
        // Row 1 with a null above it is the sole loaded message while older ones may still be
        // stored, so the nearest older one is fetched. At row 0 no load-more row exists and
        // previous stays null.
        if (!previous && index == 1) {
            auto older = DeviceDBHelper::sharedInstance().getMessageOfSessionId(mode_.sessionId, message->timestamp, 1);
            if (!older.empty()) previous = older.back();
        }
        DeviceDBHelper::sharedInstance().deleteMessage(message, previous);
    } else {
        IMMsgDBAccess::sharedInstance().deleteMessage(message->messageId, mode_.sessionId);
    }
    rowMetrics_.erase(message.get());
    messageArray_.erase(messageArray_.begin() + index);
    // The array is shortened first because the table expects numberOfRowsInSection to give the new
    // count when rows are removed.
    tableView_->deleteRowsAtIndexPaths({{0, index}}, platform::UITableViewRowAnimation::Fade);
}

void ChatMessageList::scrollViewWillBeginDragging(platform::UIScrollView&) {
    if (events_.touched) events_.touched();
}

// Null means a full reload from the database. A notification instead brings one message, which is
// added at the end or replaces the row with its id; messages of other sessions are ignored.
void ChatMessageList::refreshTableView(const platform::NSNotification* notification) {
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    if (!notification) {
        messageArray_.clear();
        // The keys are addresses of messages that may now be freed. A new message at the same
        // address would otherwise inherit a wrong height.
        rowMetrics_.clear();
        auto page = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(mode_.sessionId, kPageSize);
        // A full page suggests that older messages exist, so the load-more row goes in front. If
        // the store holds exactly kPageSize messages, the next load finds nothing and removes that
        // row again.
        if (static_cast<int>(page.size()) == kPageSize) messageArray_.push_back(nullptr);
        messageArray_.insert(messageArray_.end(), page.begin(), page.end());
        tableView_->reloadData();
        if (!messageArray_.empty()) scheduleScrollTable();
        return;
    }
    auto message = notification->objectAs<std::shared_ptr<RVMessage>>();
    if (!message || !*message || (*message)->sessionId != mode_.sessionId) return;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNotice_MainViewDidAppear);
    // A message the list holds already (the same message announced again)
    // takes its row's place instead of a second row.
    if (auto row = rowOfMessageId((*message)->messageId)) {
        rowMetrics_.erase(messageArray_[*row].get());
        messageArray_[*row] = *message;
        reloadRow(*row);
    } else {
        messageArray_.push_back(*message);
        // The index is taken after the append: a list of 5 grows to 6, and the new row is 5.
        tableView_->insertRowsAtIndexPaths({{0, static_cast<int>(messageArray_.size()) - 1}},
                                           platform::UITableViewRowAnimation::None);
    }
    scheduleScrollTable();
}

// Scrolls after 0.3 seconds and by way of the notification, so the scroll does not happen once
// stopScrollingAndLoading has run.
void ChatMessageList::scheduleScrollTable() { postAfter(0.3, KNOTIFICATION_ScrollTable); }

void ChatMessageList::loadMoreMessage() {
    // Cleared before the early return, so that a load which finds nothing to do does not block the
    // next one. The list may have changed in the second since the row was drawn, and without a
    // null in front there is nothing to load.
    loadMorePending_ = false;
    if (messageArray_.empty() || messageArray_.front()) return;
    std::vector<std::shared_ptr<RVMessage>> page;
    if (messageArray_.size() == 1) {
        // Every loaded message was deleted: the newest stored ones are older.
        page = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(mode_.sessionId, kPageSize);
    } else {
        // Messages of one millisecond may straddle the page border: ask from
        // the millisecond after the oldest shown and leave out those shown.
        const std::int64_t oldest = millisecondsOf(*messageArray_[1]);
        std::unordered_set<std::string> shown;
        for (std::size_t i = 1; i < messageArray_.size() && millisecondsOf(*messageArray_[i]) == oldest; ++i)
            shown.insert(messageArray_[i]->messageId);
        // The limit grows by the messages to be left out. With a page size of 3 and two shown
        // messages at 500, five are asked for before 501; the two shown drop out and a full page
        // of 3 remains. Without the extra two the page would look short, and the load-more row
        // would go too early.
        page = DeviceDBHelper::sharedInstance().getMessageOfSessionId(mode_.sessionId, std::to_string(oldest + 1),
                                                                      kPageSize + static_cast<int>(shown.size()));
        std::erase_if(page, [&](const auto& message) { return shown.contains(message->messageId); });
        // The page runs from oldest to newest, so a surplus is cut at the front. That keeps the
        // messages next to those shown, and the ones cut come with a later page.
        if (static_cast<int>(page.size()) > kPageSize) page.erase(page.begin(), page.end() - kPageSize);
    }
    const int n = static_cast<int>(page.size());

    // Read before the reload, because the distance to the bottom is what the new offset preserves.
    // With a height of 1000 and an offset of 0, growing to 1800 gives an offset of 800, the same
    // place in the content.
    const double contentHeight = tableView_->contentSize().height;
    const double offset = tableView_->contentOffset().y;
    // Inserted behind the load-more row, which is then removed if the page came back short, as
    // nothing older is left.
    messageArray_.insert(messageArray_.begin() + 1, page.begin(), page.end());
    if (n < kPageSize) messageArray_.erase(messageArray_.begin());
    tableView_->reloadData();
    tableView_->setContentOffset({0, tableView_->contentSize().height - (contentHeight - offset)});
    // With the load-more row still in place, row n is the newest message just loaded; without it,
    // row n is the oldest one shown before. The test fails when the list held nothing but the
    // load-more row, since row n then does not exist.
    if (n < static_cast<int>(messageArray_.size()))
        tableView_->scrollToRowAtIndexPath({0, n}, platform::UITableViewScrollPosition::Top, false);
}

void ChatMessageList::scrollViewToBottom(bool animated) {
    if (!tableView_) return;
    const double contentHeight = tableView_->contentSize().height;
    const double tableHeight = tableView_->frame().height();
    // Content shorter than the table stays where it is: 300 in a table of 500 would otherwise give
    // an offset of -200.
    if (contentHeight > tableHeight) tableView_->setContentOffset({0, contentHeight - tableHeight}, animated);
}

void ChatMessageList::scrollTableView() {
    // An empty list has to stop here, as its last row would be -1. In the kMsgHJ mode the list
    // does not follow new messages to the end.
    if (mode_.is(ChatMode::kMsgHJ) || !tableView_ || messageArray_.empty()) return;
    tableView_->scrollToRowAtIndexPath({0, static_cast<int>(messageArray_.size()) - 1},
                                       platform::UITableViewScrollPosition::Bottom, true);
}

void ChatMessageList::clearMessageArray(const platform::NSNotification& notification) {
    auto session = notification.objectAs<std::string>();
    if (!session || *session != mode_.sessionId) return;
    // The notification may arrive on another thread, but the array and the table belong to the
    // main thread, so the clearing is queued there. The weak pointer allows for the list going
    // away before its turn comes.
    if (platform::MainLoop::shared().isMainThread()) {
        clearTableView();
        return;
    }
    std::weak_ptr<ChatMessageList> weak = weak_from_this();
    platform::MainLoop::shared().post([weak] {
        if (auto list = weak.lock()) list->clearTableView();
    });
}

void ChatMessageList::clearTableView() {
    messageArray_.clear();
    rowMetrics_.clear();
    if (tableView_) tableView_->reloadData();
}

// Searches from the newest row up, so if two rows shared an id the lower one would be found. The
// load-more row is skipped.
std::optional<int> ChatMessageList::rowOfMessageId(const std::string& messageId) const {
    for (int row = static_cast<int>(messageArray_.size()) - 1; row >= 0; --row)
        if (messageArray_[row] && messageArray_[row]->messageId == messageId) return row;
    return std::nullopt;
}

void ChatMessageList::reloadRow(int row) {
    if (!tableView_ || row < 0 || row >= static_cast<int>(messageArray_.size())) return;
    // Rows off screen have no cell to refresh; they take their data from messageArray_ when they
    // are next drawn. The row's height stays as it is.
    if (auto cell = tableView_->cellForRowAtIndexPath({0, row}))
        if (auto chatCell = std::dynamic_pointer_cast<ChatViewCell>(cell); chatCell && messageArray_[row]) {
            chatCell->bubbleViewWithData(messageArray_[row]);
            chatCell->setNeedsLayout();
            chatCell->layoutIfNeeded();
        }
}

int ChatMessageList::numberOfRowsInSection(platform::UITableView&, int) {
    return static_cast<int>(messageArray_.size());
}

std::optional<platform::CGFloat> ChatMessageList::heightForRowAtIndexPath(platform::UITableView&,
                                                                             platform::NSIndexPath indexPath) {
    // Rows in this mode have a fixed height, so nothing is measured and no time label is decided
    // here.
    if (mode_.is(ChatMode::kMsgHJ)) return 90;
    const auto& message = messageArray_[indexPath.row];
    if (!message) return 44;
    // Worked out once while the message is in the list: its body's height
    // and its time label (the top rows' label is decided anew).
    auto& row = rowMetrics_[message.get()];
    if (!row.measured) {
        row.body = message->messageBody ? bodyHeight(*message->messageBody) : 0;
        row.measured = true;
    }
    // The top message has nothing above it to compare with, so it shows its time. It keeps the
    // label when an older page is put above it, because timeDecided is then already set.
    if (indexPath.row == 0 || (indexPath.row == 1 && !messageArray_[0])) {
        chatflags::setShowTime(message, true);
        row.showTime = row.timeDecided = true;
    } else if (!row.timeDecided) {
        // A decision kept with the message object outlasts rowMetrics_, so the same object gets
        // the same label after its metrics were dropped.
        auto stored = chatflags::showTime(message);
        if (!stored) {
            const auto& previous = messageArray_[indexPath.row - 1];
            // The row above is a real message here, since the case below the load-more row was
            // handled first. A gap of exactly 180000 shows no label; 180001 does.
            stored = millisecondsOf(*message) - millisecondsOf(*previous) > kTimeLabelGap;
            chatflags::setShowTime(message, *stored);
        }
        row.showTime = *stored;
        row.timeDecided = true;
    }
    // Received group messages get 15 more. With a time label and a body of 60, such a row is 30 +
    // 60 + 15 = 105 high.
    const double group = message->messageState == RVMessage::kReceived && message->isGroup ? 15 : 0;
    return (row.showTime ? 30 : 0) + row.body + group;
}

std::shared_ptr<platform::UITableViewCell> ChatMessageList::cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                                     platform::NSIndexPath indexPath) {
    const auto& message = messageArray_[indexPath.row];
    if (!message) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(kLoadMoreCellId);
        if (!cell) {
            cell =
                std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, kLoadMoreCellId);
            cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
            cell->setBackgroundColor(chat::grey(0.93));
            auto spinner =
                std::make_shared<platform::UIActivityIndicatorView>(platform::UIActivityIndicatorViewStyle::Gray);
            spinner->setTag(kSpinnerTag);
            spinner->setFrame({0, 0, 20, 20});
            cell->contentView()->addSubview(spinner);
        }
        // Done for reused cells as well as new ones, so the spinner is centred on the present
        // bounds and running whenever the row appears.
        if (auto spinner = std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(
                cell->contentView()->viewWithTag(kSpinnerTag))) {
            spinner->setCenter({cell->contentView()->bounds().midX(), cell->contentView()->bounds().midY()});
            spinner->startAnimating();
        }
        // One load a time, however often the row is drawn meanwhile.
        if (!loadMorePending_) {
            loadMorePending_ = true;
            // Drawing the row is what requests the next page: the post reaches loadMoreMessage a
            // second later, which clears the flag again.
            postAfter(1, KNOTIFICATION_RefreshMoreData);
        }
        return cell;
    }

    const bool received = message->messageState == RVMessage::kReceived;
    // A message without a body gets a file cell, so the text cast below is not reached with a null
    // body.
    const auto type = message->messageBody ? message->messageBody->messageBodyType() : RVMessageBodyType::File;
    if (type == RVMessageBodyType::Text) {
        auto& text = static_cast<RVTextMessageBody&>(*message->messageBody);
        text.text = EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(std::string_view(text.text));
        if (isArticleText(text.text)) return articleCell(tableView, *message);
    }

    // Side and type are both part of the identifier, so a dequeued cell already has the right
    // class and layout and needs nothing but its new message.
    const std::string identifier = std::string(received ? "isreceiver" : "issender") + "_" + bodyClassName(type) + "_" +
                                   std::to_string(static_cast<int>(type));
    auto cell = std::dynamic_pointer_cast<ChatViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = makeCell(type, !received, identifier);
        const auto placeholder = platform::UIImage::imageNamed("user_person");
        // The portrait is set once, at creation. That holds because the identifier fixes the side,
        // and within one list each side uses a single picture.
        const std::string url =
            received ? chat::textOf(mode_.tempD, "headImgUrl") : UserInfo::sharedInstance().headImgUrl().value_or("");
        if (url.empty() || url == "user_person")
            cell->portraitImg()->setImage(placeholder);
        else
            setImageWithURL(cell->portraitImg(), url, placeholder);
        // Attached while the cell is made, so a reused cell does not collect further recognizers.
        // The handler holds a copy of the callback, not the list.
        auto press = std::make_shared<platform::UILongPressGestureRecognizer>();
        press->addTarget([pressed = events_.bubbleLongPressed](platform::UIGestureRecognizer& recognizer) {
            if (pressed) pressed(recognizer);
        });
        cell->bubbleView()->addGestureRecognizer(press);
    }
    cell->bubbleViewWithData(message);
    return cell;
}

// Both sides share one reuse identifier, so a dequeued row may come from the other side. Card and
// portrait are therefore built anew for each message. The message must have a text body, which the
// caller has checked.
std::shared_ptr<platform::UITableViewCell> ChatMessageList::articleCell(platform::UITableView& tableView,
                                                                           const RVMessage& message) {
    const bool own = message.messageState != RVMessage::kReceived;
    auto cell = tableView.dequeueReusableCellWithIdentifier(kArticleCellId);
    if (!cell) {
        cell = std::make_shared<ChatViewCell>(platform::UITableViewCellStyle::Default, kArticleCellId);
        cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        cell->setBackgroundColor(chat::grey(0.93));
    }
    // A reused row shows only the card of its present message.
    for (int tag : {kArticleCardTag, kArticlePortraitTag})
        if (auto old = cell->contentView()->viewWithTag(tag)) old->removeFromSuperview();
    const auto& text = static_cast<const RVTextMessageBody&>(*message.messageBody).text;
    auto card = bubbleView(articleOf(text), own, 65);
    card->setTag(kArticleCardTag);
    cell->contentView()->addSubview(card);
    auto portrait =
        chat::imageViewWithFrame(own ? platform::CGRect{260, 15, 40, 40} : platform::CGRect{10, 15, 40, 40});
    portrait->setTag(kArticlePortraitTag);
    // Half of the 40 point side, which makes the picture round; clipping to the bounds is needed
    // for the corners to disappear.
    portrait->layer().cornerRadius = 20;
    portrait->setClipsToBounds(true);
    setImageWithURL(portrait, UserInfo::sharedInstance().headImgUrl().value_or(""),
                    platform::UIImage::imageNamed("user_person"));
    cell->contentView()->addSubview(portrait);
    return cell;
}

std::shared_ptr<platform::UIView> ChatMessageList::bubbleView(const ChatMode::Dictionary& article, bool own, int position) {
    constexpr double kCardWidth = 177;
    // position is the card's distance from its own edge of a 320 point row. At 65, an own card
    // starts at 320 - 65 - 207 = 48 and ends at 235, left of the portrait at 260. A received one
    // starts at 55, just right of the portrait that ends at 50.
    auto container = std::make_shared<platform::UIView>(platform::CGRect{
        own ? 320.0 - position - (kCardWidth + 30) : position - 10.0, 0, own ? kCardWidth + 10 : kCardWidth + 30, 90});
    container->setBackgroundColor(platform::UIColor::clearColor());

    auto bubble = chat::imageViewWithFrame(platform::CGRect{0, 14, kCardWidth + 25, 63 + 10});
    bubble->setImage(platform::UIImage::imageNamed(own ? "chat_sender_bg" : "chat_receiver_bg"));
    container->addSubview(bubble);

    // The bubble spans 14 to 87 vertically and the card 19 to 82, which leaves 5 points of bubble
    // above and below.
    auto card = std::make_shared<platform::UIView>(platform::CGRect{own ? 6.0 : 16.0, 19, kCardWidth, 63});
    card->setBackgroundColor(platform::UIColor::whiteColor());
    auto thumbnail = chat::imageViewWithFrame(platform::CGRect{4, 20, 40, 40});
    thumbnail->setClipsToBounds(true);
    setImageWithURL(thumbnail, chat::textOf(article, "imgUrl"), platform::UIImage::imageNamed("user_person"));
    card->addSubview(thumbnail);
    auto title = std::make_shared<platform::UILabel>(platform::CGRect{4, 1, 170, 20});
    title->setBackgroundColor(platform::UIColor::clearColor());
    title->setFont(platform::UIFont::systemFontOfSize(11));
    title->setNumberOfLines(0);
    title->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    title->setText(chat::textOf(article, "title"));
    card->addSubview(title);
    // Starts at 45, one point after the thumbnail ends, and reaches 175 within the card's width of
    // 177.
    auto summary = std::make_shared<platform::UILabel>(platform::CGRect{45, 20, 130, 40});
    summary->setBackgroundColor(platform::UIColor::clearColor());
    summary->setFont(platform::UIFont::systemFontOfSize(11));
    summary->setTextColor(platform::UIColor::grayColor());
    summary->setNumberOfLines(0);
    summary->setLineBreakMode(platform::NSLineBreakMode::ByWordWrapping);
    summary->setText(chat::textOf(article, "text"));
    card->addSubview(summary);
    container->addSubview(card);
    return container;
}
