#pragma once
// The edit menu of a message: a long press on a bubble offers "复制" (texts)
// and "删除"; copy puts the text on the pasteboard, delete removes the
// message from the store and the list (stopping it first when it plays).
// It owns the row the menu was raised for and its two items. Main thread.

#include "platform/ui/UITableView.h"

#include <memory>
#include <optional>

class ChatMessageList;
class VoicePlayback;

namespace platform {
class UIGestureRecognizer;
class UIMenuItem;
class UIView;
}  // namespace platform

class ChatMessageMenu : public std::enable_shared_from_this<ChatMessageMenu> {
public:
    ChatMessageMenu(std::weak_ptr<ChatMessageList> list, std::weak_ptr<VoicePlayback> playback);

    void cellHandleLongPress(platform::UIGestureRecognizer& recognizer);
    void showMenuViewController(const std::shared_ptr<platform::UIView>& view, int messageType);
    void copyMenuAction();
    void deleteMenuAction();
    // Takes the menu off the screen (the screen is going).
    static void hide();

private:
    std::weak_ptr<ChatMessageList> list_;
    std::weak_ptr<VoicePlayback> playback_;
    std::optional<platform::NSIndexPath> longPressIndexPath_;
    std::shared_ptr<platform::UIMenuItem> copyMenuItem_;
    std::shared_ptr<platform::UIMenuItem> deleteMenuItem_;
};
