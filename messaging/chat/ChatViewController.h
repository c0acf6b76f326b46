#pragma once
// The conversation screen: the messages of one IM session with the input
// toolbar, or a mass send of reminders and articles. The initialisers pick
// the mode (ChatMode); the screen puts together the parts that do the work,
// each owning its state:
//   ChatNavigationBar   the title and the buttons of the navigation bar
//   ChatMessageList     the messages, pages, rows and cells
//   ChatToolbar         the input, emoji keyboard and panels (per mode)
//   ChatMorePanel       the more panel's entries and the picker
//   ChatSender          IM sends to the session
//   MassSender          REST mass sends (articles, reminders, nutrition plan)
//   ChatMessageActions  taps on messages and re-sends
//   ChatMessageMenu     the edit menu's copy and delete
//   VoicePlayback       the voice note playing
//   VoiceNoteRecorder   recording voice notes, with the level overlay
// Everything runs on the main thread.

#include "messaging/CDBaseVC.h"
#include "messaging/chat/ChatMode.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct RVMessage;
class RVMessageBody;
class ChatMessageActions;
class ChatMessageList;
class ChatMessageMenu;
class ChatMorePanel;
class ChatNavigationBar;
class ChatSender;
class ChatToolbar;
class MassSender;
class VoiceNoteRecorder;
class VoicePlayback;

namespace platform {
class UITableView;
class UITextView;
}  // namespace platform

class ChatViewController : public CDBaseVC {
public:
    using Dictionary = ChatMode::Dictionary;

    // The initialisers: a member (chat, a reminder for one member, or an
    // article for one member), an IM session by id, an article for many, a
    // reminder for many, a mass message to picked members.
    static std::shared_ptr<ChatViewController> initWithData(const Dictionary& member);
    static std::shared_ptr<ChatViewController> initWithSessionId(const std::string& sessionId);
    static std::shared_ptr<ChatViewController> initWithHJData(const Dictionary& article,
                                                              const std::optional<std::string>& patientType);
    static std::shared_ptr<ChatViewController> initReMindMsg(const Dictionary& reminder);
    static std::shared_ptr<ChatViewController> initPatientType(const std::string& patientType);

    ~ChatViewController() override;

    const ChatMode& mode() const { return mode_; }
    const std::string& sessionId() const { return mode_.sessionId; }
    const std::string& titleName() const { return mode_.titleName; }
    const std::optional<std::string>& msgTag() const { return mode_.msgTag; }

    // The parts (made as the view loads).
    const std::shared_ptr<ChatNavigationBar>& navigationBar() const { return navigationBar_; }
    const std::shared_ptr<ChatMessageList>& messageList() const { return list_; }
    const std::shared_ptr<ChatToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<ChatSender>& sender() const { return sender_; }
    const std::shared_ptr<MassSender>& massSender() const { return massSender_; }
    const std::shared_ptr<VoicePlayback>& playback() const { return playback_; }
    const std::shared_ptr<VoiceNoteRecorder>& recorder() const { return recorder_; }

    // The rows of the list and its table; the toolbar's text input.
    const std::vector<std::shared_ptr<RVMessage>>& messageArray() const;
    const std::shared_ptr<platform::UITableView>& tableView() const;
    const std::shared_ptr<platform::UITextView>& inputTextView() const;
    // Sends the input's text, trimmed; false (and an alert) for a blank one.
    bool sendTextMessage();
    void sendMediaMessage(const std::shared_ptr<RVMessageBody>& body);

    // Life cycle.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The cells' custom events arrive here up the responder chain.
    void dispatchCustomEventWithName(const std::string& name, const platform::CustomEventUserInfo& userInfo) override;
    // Back to the stack's first screen (ending the desk's consultation).
    void popViewController();
    // Pushes with the bottom bar hidden.
    void pushScreen(const std::shared_ptr<platform::UIViewController>& screen);
    void openMemberHome(const std::string& memberUserName);

private:
    // Made only by the initialisers: a screen without a mode and session
    // is no screen.
    explicit ChatViewController(ChatMode mode);
    static std::shared_ptr<ChatViewController> make(ChatMode mode);
    void sendReminder();

    const ChatMode mode_;
    std::shared_ptr<ChatNavigationBar> navigationBar_;
    std::shared_ptr<ChatMessageList> list_;
    std::shared_ptr<ChatToolbar> toolbar_;
    std::shared_ptr<ChatMorePanel> morePanel_;
    std::shared_ptr<ChatSender> sender_;
    std::shared_ptr<MassSender> massSender_;
    std::shared_ptr<ChatMessageActions> actions_;
    std::shared_ptr<ChatMessageMenu> menu_;
    std::shared_ptr<VoicePlayback> playback_;
    std::shared_ptr<VoiceNoteRecorder> recorder_;
    bool scrolledToBottomOnce_ = false;
};
