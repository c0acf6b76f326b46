#pragma once
// The more panel under the toolbar: pictures, the camera, files and the
// call-back in a member's chat, then the article centre, the nutrition plan
// and the medication and measurement reminders (the mass modes show only
// these four; a group or the own account's chat none). Picked pictures (GIF
// pictures byte for byte), movies and files are prepared and go to the
// sender. It owns nothing but its buttons; the picker answers it. Main
// thread.

#include "messaging/chat/ChatMode.h"
#include "platform/ui/UIImagePickerController.h"

#include <memory>
#include <string>
#include <vector>

class ChatViewController;

namespace platform {
class UIView;
}

class ChatMorePanel : public platform::UIImagePickerControllerDelegate,
                      public std::enable_shared_from_this<ChatMorePanel> {
public:
    ChatMorePanel(ChatMode mode, std::weak_ptr<ChatViewController> screen);

    // The panel in the toolbar's container, below its row; returns it.
    std::shared_ptr<platform::UIView> build(platform::UIView& container);

    void pictureBtnTap();
    void cameraBtnTap();
    void fileBtnTap();
    void videoCallBtnTap();
    void huanjiaoBtnTap();
    void yingyangBtnTap();
    void useDragBtnTap();
    void celiangBtnTap();

    void didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                       const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

private:
    void presentPicker(platform::UIImagePickerControllerSourceType source, std::vector<std::string> mediaTypes);
    void openReminders(const std::string& title);
    void endOperation();
    void sendPickedFile(const std::string& path);
    void sendPickedMovie(const std::string& moviePath);
    void sendPickedPicture(const platform::UIImagePickerInfo& info);

    const ChatMode mode_;
    std::weak_ptr<ChatViewController> screen_;
};
