#pragma once
// The conversation's navigation items: on the left the back button (to the
// stack's first screen) and the title; on the right, unless in the mass
// modes, a group's details, or the user and phone buttons: in the staff
// group's chat the colleagues ("同事") and the meeting room ("会议室"), in
// any other the member's home ("会员主页") and the call ("电话": paid or free).
// A group's title follows its name once the service tells it. It owns the
// title label. Main thread.

#include "messaging/chat/ChatMode.h"

#include <memory>

class ChatViewController;

namespace platform {
class UILabel;
}

class ChatNavigationBar : public std::enable_shared_from_this<ChatNavigationBar> {
public:
    ChatNavigationBar(ChatMode mode, std::weak_ptr<ChatViewController> screen);
    ~ChatNavigationBar();

    void build();
    void groupUserAction();
    void phoneAction();
    // The staff group's meeting room, or the choice of a paid or free call.
    void toCallUser();

    const std::shared_ptr<platform::UILabel>& titleUserName() const { return titleUserName_; }

private:
    void buildRightItems();
    void followGroupName();

    ChatMode mode_;
    std::weak_ptr<ChatViewController> screen_;
    std::shared_ptr<platform::UILabel> titleUserName_;
};
