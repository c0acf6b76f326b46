// The conversation screen's message list: the first page, older pages
// through the load-more row, live appends, scrolling, the time labels, row
// heights, cells and the article card.

#include "messaging/chat/ChatViewController.h"

#include "app/core/UserInfo.h"
#include "app/ui/ImageViewLoading.h"
#include "messaging/DeviceChatHelper.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/EmojiConvertor.h"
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
constexpr int kSpinnerTag = 100;
constexpr int kArticleCardTag = 4100;
constexpr int kArticlePortraitTag = 4101;
// A message more than this long after the one above it shows the time.
constexpr std::int64_t kTimeLabelGap = 180000;

std::int64_t millisecondsOf(const RVMessage& message) {
    std::int64_t value = 0;
    const auto& text = message.timestamp;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string lastComponent(const std::string& path) { return std::filesystem::path(path).filename().string(); }

bool isArticleText(const std::string& text) {
    return text.find(kArticleMarker) != std::string::npos && text.find('&') != std::string::npos;
}

// The article's title, summary and picture from its text: after the marker,
// split at "&".
platform::PlistValue::Dictionary articleOf(const std::string& text) {
    std::string rest = text.substr(text.find(kArticleMarker) + std::string_view(kArticleMarker).size());
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const auto amp = rest.find('&', start);
        parts.push_back(rest.substr(start, amp == std::string::npos ? std::string::npos : amp - start));
        if (amp == std::string::npos || parts.size() == 2) {
            if (amp != std::string::npos) parts.push_back(rest.substr(amp + 1));
            break;
        }
        start = amp + 1;
    }
    parts.resize(3);
    return {{"title", parts[0]}, {"text", parts[1]}, {"imgUrl", parts[2]}};
}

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
    if (!body.localPath.empty()) body.localPath = chat::rebasedToCaches(body.localPath);
    if (!body.displayName.empty()) return;
    if (!body.localPath.empty())
        body.displayName = lastComponent(body.localPath);
    else if (!body.remotePath.empty())
        body.displayName = lastComponent(body.remotePath);
    else
        body.displayName = "无名字";
}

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

void postAfter(double seconds, const char* name) {
    platform::MainLoop::shared().postAfter(
        seconds, [name] { platform::NSNotificationCenter::defaultCenter().postNotificationName(name); });
}

}  // namespace

void ChatViewController::refreshTableView(const platform::NSNotification* notification) {
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    if (!notification) {
        messageArray_.clear();
        rowMetrics_.clear();
        auto page = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(sessionId_, kPageSize);
        if (static_cast<int>(page.size()) == kPageSize) messageArray_.push_back(nullptr);
        messageArray_.insert(messageArray_.end(), page.begin(), page.end());
        tableView_->reloadData();
        if (!messageArray_.empty()) scheduleScrollTable();
        return;
    }
    auto message = notification->objectAs<std::shared_ptr<RVMessage>>();
    if (!message || !*message || (*message)->sessionId != sessionId_) return;
    platform::NSNotificationCenter::defaultCenter().postNotificationName(KNotice_MainViewDidAppear);
    // A message the list holds already (the same message announced again)
    // takes its row's place instead of a second row.
    if (auto row = rowOfMessageId((*message)->messageId)) {
        rowMetrics_.erase(messageArray_[*row].get());
        messageArray_[*row] = *message;
        reloadRow(*row);
    } else {
        messageArray_.push_back(*message);
        tableView_->insertRowsAtIndexPaths({{0, static_cast<int>(messageArray_.size()) - 1}},
                                           platform::UITableViewRowAnimation::None);
    }
    scheduleScrollTable();
}

void ChatViewController::scheduleScrollTable() { postAfter(0.3, KNOTIFICATION_ScrollTable); }

void ChatViewController::loadMoreMessage() {
    loadMorePending_ = false;
    if (messageArray_.empty() || messageArray_.front()) return;
    std::vector<std::shared_ptr<RVMessage>> page;
    if (messageArray_.size() == 1) {
        // Every loaded message was deleted: the newest stored ones are older.
        page = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId(sessionId_, kPageSize);
    } else {
        // Messages of one millisecond may straddle the page border: ask from
        // the millisecond after the oldest shown and leave out those shown.
        const std::int64_t oldest = millisecondsOf(*messageArray_[1]);
        std::unordered_set<std::string> shown;
        for (std::size_t i = 1; i < messageArray_.size() && millisecondsOf(*messageArray_[i]) == oldest; ++i)
            shown.insert(messageArray_[i]->messageId);
        page = DeviceDBHelper::sharedInstance().getMessageOfSessionId(sessionId_, std::to_string(oldest + 1),
                                                                      kPageSize + static_cast<int>(shown.size()));
        std::erase_if(page, [&](const auto& message) { return shown.contains(message->messageId); });
        if (static_cast<int>(page.size()) > kPageSize) page.erase(page.begin(), page.end() - kPageSize);
    }
    const int n = static_cast<int>(page.size());

    const double contentHeight = tableView_->contentSize().height;
    const double offset = tableView_->contentOffset().y;
    messageArray_.insert(messageArray_.begin() + 1, page.begin(), page.end());
    if (n < kPageSize) messageArray_.erase(messageArray_.begin());
    tableView_->reloadData();
    tableView_->setContentOffset({0, tableView_->contentSize().height - (contentHeight - offset)});
    if (n < static_cast<int>(messageArray_.size()))
        tableView_->scrollToRowAtIndexPath({0, n}, platform::UITableViewScrollPosition::Top, false);
}

void ChatViewController::scrollViewToBottom(bool animated) {
    if (!tableView_) return;
    const double contentHeight = tableView_->contentSize().height;
    const double tableHeight = tableView_->frame().height();
    if (contentHeight > tableHeight) tableView_->setContentOffset({0, contentHeight - tableHeight}, animated);
}

void ChatViewController::scrollTableView() {
    if (isMode(kMsgHJ) || !tableView_ || messageArray_.empty()) return;
    tableView_->scrollToRowAtIndexPath({0, static_cast<int>(messageArray_.size()) - 1},
                                       platform::UITableViewScrollPosition::Bottom, true);
}

void ChatViewController::clearMessageArray(const platform::NSNotification& notification) {
    auto session = notification.objectAs<std::string>();
    if (!session || *session != sessionId_) return;
    if (platform::MainLoop::shared().isMainThread()) {
        clearTableView();
        return;
    }
    std::weak_ptr<ChatViewController> weak = self();
    platform::MainLoop::shared().post([weak] {
        if (auto screen = weak.lock()) screen->clearTableView();
    });
}

void ChatViewController::clearTableView() {
    messageArray_.clear();
    rowMetrics_.clear();
    if (tableView_) tableView_->reloadData();
}

std::optional<int> ChatViewController::rowOfMessageId(const std::string& messageId) const {
    for (int row = static_cast<int>(messageArray_.size()) - 1; row >= 0; --row)
        if (messageArray_[row] && messageArray_[row]->messageId == messageId) return row;
    return std::nullopt;
}

void ChatViewController::reloadRow(int row) {
    if (!tableView_ || row < 0 || row >= static_cast<int>(messageArray_.size())) return;
    if (auto cell = tableView_->cellForRowAtIndexPath({0, row}))
        if (auto chatCell = std::dynamic_pointer_cast<ChatViewCell>(cell); chatCell && messageArray_[row]) {
            chatCell->bubbleViewWithData(messageArray_[row]);
            chatCell->setNeedsLayout();
            chatCell->layoutIfNeeded();
        }
}

int ChatViewController::numberOfRowsInSection(platform::UITableView&, int) {
    return static_cast<int>(messageArray_.size());
}

std::optional<platform::CGFloat> ChatViewController::heightForRowAtIndexPath(platform::UITableView&,
                                                                             platform::NSIndexPath indexPath) {
    if (isMode(kMsgHJ)) return 90;
    const auto& message = messageArray_[indexPath.row];
    if (!message) return 44;
    // Worked out once while the message is in the list: its body's height
    // and its time label (the top rows' label is decided anew).
    auto& row = rowMetrics_[message.get()];
    if (!row.measured) {
        row.body = message->messageBody ? bodyHeight(*message->messageBody) : 0;
        row.measured = true;
    }
    if (indexPath.row == 0 || (indexPath.row == 1 && !messageArray_[0])) {
        chatflags::setShowTime(message, true);
        row.showTime = row.timeDecided = true;
    } else if (!row.timeDecided) {
        auto stored = chatflags::showTime(message);
        if (!stored) {
            const auto& previous = messageArray_[indexPath.row - 1];
            stored = millisecondsOf(*message) - millisecondsOf(*previous) > kTimeLabelGap;
            chatflags::setShowTime(message, *stored);
        }
        row.showTime = *stored;
        row.timeDecided = true;
    }
    const double group = message->messageState == RVMessage::kReceived && message->isGroup ? 15 : 0;
    return (row.showTime ? 30 : 0) + row.body + group;
}

std::shared_ptr<platform::UITableViewCell> ChatViewController::cellForRowAtIndexPath(platform::UITableView& tableView,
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
        if (auto spinner = std::dynamic_pointer_cast<platform::UIActivityIndicatorView>(
                cell->contentView()->viewWithTag(kSpinnerTag))) {
            spinner->setCenter({cell->contentView()->bounds().midX(), cell->contentView()->bounds().midY()});
            spinner->startAnimating();
        }
        // One load a time, however often the row is drawn meanwhile.
        if (!loadMorePending_) {
            loadMorePending_ = true;
            postAfter(1, KNOTIFICATION_RefreshMoreData);
        }
        return cell;
    }

    const bool received = message->messageState == RVMessage::kReceived;
    const auto type = message->messageBody ? message->messageBody->messageBodyType() : RVMessageBodyType::File;
    if (type == RVMessageBodyType::Text) {
        auto& text = static_cast<RVTextMessageBody&>(*message->messageBody);
        text.text = EmojiConvertor::sharedInstance().convertEmojiSoftbankToUnicode(std::string_view(text.text));
        if (isArticleText(text.text)) return articleCell(tableView, *message);
    }

    const std::string identifier = std::string(received ? "isreceiver" : "issender") + "_" + bodyClassName(type) + "_" +
                                   std::to_string(static_cast<int>(type));
    auto cell = std::dynamic_pointer_cast<ChatViewCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = makeCell(type, !received, identifier);
        const auto placeholder = platform::UIImage::imageNamed("user_person");
        const std::string url =
            received ? chat::textOf(tempD_, "headImgUrl") : UserInfo::sharedInstance().headImgUrl().value_or("");
        if (url.empty() || url == "user_person")
            cell->portraitImg()->setImage(placeholder);
        else
            setImageWithURL(cell->portraitImg(), url, placeholder);
        std::weak_ptr<ChatViewController> weak = self();
        auto press = std::make_shared<platform::UILongPressGestureRecognizer>();
        press->addTarget([weak](platform::UIGestureRecognizer& recognizer) {
            if (auto screen = weak.lock()) screen->cellHandleLongPress(recognizer);
        });
        cell->bubbleView()->addGestureRecognizer(press);
    }
    cell->bubbleViewWithData(message);
    return cell;
}

std::shared_ptr<platform::UITableViewCell> ChatViewController::articleCell(platform::UITableView& tableView,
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
    portrait->layer().cornerRadius = 20;
    portrait->setClipsToBounds(true);
    setImageWithURL(portrait, UserInfo::sharedInstance().headImgUrl().value_or(""),
                    platform::UIImage::imageNamed("user_person"));
    cell->contentView()->addSubview(portrait);
    return cell;
}

std::shared_ptr<platform::UIView> ChatViewController::bubbleView(const Dictionary& article, bool own, int position) {
    constexpr double kCardWidth = 177;
    auto container = std::make_shared<platform::UIView>(platform::CGRect{
        own ? 320.0 - position - (kCardWidth + 30) : position - 10.0, 0, own ? kCardWidth + 10 : kCardWidth + 30, 90});
    container->setBackgroundColor(platform::UIColor::clearColor());

    auto bubble = chat::imageViewWithFrame(platform::CGRect{0, 14, kCardWidth + 25, 63 + 10});
    bubble->setImage(platform::UIImage::imageNamed(own ? "chat_sender_bg" : "chat_receiver_bg"));
    container->addSubview(bubble);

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
