#pragma once
// The conversation's navigation items: on the left the back button (to the
// stack's first screen) and the title; on the right, unless in the mass
// modes, a group's details, or the user and phone buttons: under the staff
// group's title ("药师管理组", every conversation opened by id) the
// colleagues ("同事") and the meeting room ("会议室"), under any other the
// member's home ("会员主页") and the call ("电话": paid or free). It owns the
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

    void build();
    void groupUserAction();
    void phoneAction();
    // The meeting room under the staff group's title, or the choice of a
    // paid or free call.
    void toCallUser();

    const std::shared_ptr<platform::UILabel>& titleUserName() const { return titleUserName_; }

private:
    void buildRightItems();

    const ChatMode mode_;
    std::weak_ptr<ChatViewController> screen_;
    std::shared_ptr<platform::UILabel> titleUserName_;
};
