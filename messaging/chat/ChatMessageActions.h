#pragma once
// What a tap on a message does: a voice note plays (fetched first when only
// the server has it), a picture opens in the photo browser with the
// conversation's other pictures, a video plays full screen, a file says it
// cannot be opened, a portrait opens the member's home, and a failed
// message's mark offers its re-send. The cells raise these as custom events
// up the responder chain to the screen, which hands them here. It owns the
// photos of the open browser and the message of the re-send alert. Main
// thread.

#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct RVMessage;
class RVMessageBody;
class ChatViewController;

class ChatMessageActions : public platform::UIAlertViewDelegate,
                           public std::enable_shared_from_this<ChatMessageActions> {
public:
    explicit ChatMessageActions(std::weak_ptr<ChatViewController> screen);

    // A cell's custom event; false when it is none of the messages' events.
    bool handle(const std::string& name, const platform::CustomEventUserInfo& userInfo);

    void voiceCellBubbleViewTap(const std::shared_ptr<RVMessage>& message);
    void imageCellBubbleViewTap(const std::shared_ptr<RVMessage>& message);
    void videoCellPlayVideoTap(const std::shared_ptr<RVMessage>& message);
    void fileCellBubbleViewTap(const std::shared_ptr<RVMessage>& message);
    std::vector<std::string> getImageMessageLocalPath();
    void showPhotoBrowser(const std::vector<std::string>& items, int index);
    int getImageMessageIndex(const RVMessageBody& body);
    void alertViewClickedButtonAtIndex(platform::UIAlertView& alertView, int buttonIndex) override;

private:
    // Fetches a received attachment under the HUD "正在获取文件" (with a
    // spinner, or the text alone); a failure shows "获取文件失败" for 2
    // seconds, a success runs the follow-up.
    void fetchAttachment(const std::shared_ptr<RVMessage>& message, bool spinner,
                         std::function<void(ChatMessageActions&)> then);
    void offerResend(const std::shared_ptr<RVMessage>& message);

    std::weak_ptr<ChatViewController> screen_;
    std::vector<std::string> photos_;
    // The message of the re-send alert on screen.
    std::shared_ptr<RVMessage> resendCandidate_;
};
