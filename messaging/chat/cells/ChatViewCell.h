#pragma once
// The message cell family of the conversation screen: this base draws the
// portrait, the bubble, the time label, the sender's name above a received
// group message and, for own messages, the send state (spinner while
// sending, re-send button after a failure). One subclass per body kind sizes
// the content. Cells raise their taps as events up the responder chain
// (ChatCellEvents.h). Main thread.

#include "clientlib/RVMessage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UITableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>

class ChatViewCell : public platform::UITableViewCell {
public:
    // The plain row the screen uses as the container of an article card:
    // none of the views below.
    explicit ChatViewCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    // A message cell; own messages are drawn on the right.
    static std::shared_ptr<ChatViewCell> initWithIsSender(bool isSender, const std::string& reuseIdentifier);

    // The content height of a row showing the body; the screen adds 30 for
    // the time label and 15 for a received group message.
    static double getHightOfCellViewWith(const RVMessageBody& body);
    // The time label's text for a time in milliseconds since 1970.
    static std::string getDateDisplayString(std::int64_t milliseconds);

    // Shows the message (a text body's emoji codes are converted in the
    // message itself).
    virtual void bubbleViewWithData(const std::shared_ptr<RVMessage>& message);
    // Time label, sender name, vertical positions, send state and default
    // portrait for the state; the subclasses' layout ends with it.
    void updateMessageSendStatus(std::int64_t state);

    bool isSender() const { return isSender_; }
    const std::shared_ptr<platform::UIImageView>& portraitImg() const { return portraitImg_; }
    const std::shared_ptr<platform::UILabel>& fromId() const { return fromId_; }
    const std::shared_ptr<platform::UIView>& bubbleView() const { return bubbleView_; }
    const std::shared_ptr<RVMessage>& displayMessage() const { return displayMessage_; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<platform::UIView>& sendStatusView() const { return sendStatusView_; }
    const std::shared_ptr<platform::UIActivityIndicatorView>& activityView() const { return activityView_; }
    const std::shared_ptr<platform::UIButton>& retryBtn() const { return retryBtn_; }

    bool canBecomeFirstResponder() const override { return true; }
    std::string typeName() const override { return "ChatViewCell"; }

protected:
    // A message cell of the class: the views of every message cell, then the class's own.
    template <class Cell>
    static std::shared_ptr<Cell> makeMessageCell(bool isSender, const std::string& reuseIdentifier) {
        auto cell = std::make_shared<Cell>(reuseIdentifier);
        ChatViewCell& built = *cell;
        built.buildMessageViews(isSender);
        built.buildContentViews(isSender);
        return cell;
    }
    void buildMessageViews(bool isSender);
    // The content views of a kind of message, inside the bubble.
    virtual void buildContentViews(bool) {}
    // The tap on the bubble; the base raises its own event.
    virtual void bubbleViewTapGesture(platform::CGPoint pointInBubble);
    // Raises the named event with the message up the responder chain.
    void raiseMessageEvent(const char* name);
    // The bubble's background image view (tag 1000).
    std::shared_ptr<platform::UIImageView> bubbleBackground() const;

private:
    void portraitImgTapGesture();
    void resendBtnTap();

    bool isSender_ = false;
    std::shared_ptr<platform::UIImageView> portraitImg_;
    std::shared_ptr<platform::UILabel> fromId_;
    std::shared_ptr<platform::UIView> bubbleView_;
    std::shared_ptr<RVMessage> displayMessage_;
    std::shared_ptr<platform::UILabel> timeLabel_;
    std::shared_ptr<platform::UIView> sendStatusView_;
    std::shared_ptr<platform::UIActivityIndicatorView> activityView_;
    std::shared_ptr<platform::UIButton> retryBtn_;
};
