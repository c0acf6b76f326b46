#pragma once
// The creation of a voice meeting room ("创建房间"): the room's name, an
// optional password of 1 to 8 characters, the voice mode, whether the room
// is deleted automatically, whether it is dissolved when its creator leaves
// and whether the creator enters it at once. With the last option the room
// screen creates and enters the room; without it the room is only created
// and the list shows it. Main thread.

#include "platform/ui/UIButton.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class RoomNameViewController : public platform::UIViewController, public platform::UITextFieldDelegate {
public:
    // The room list, handed on to the room screen.
    std::weak_ptr<platform::UIViewController> backView;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    // A touch on the view ends editing.
    void touchesBegan(const platform::UITouchSet& touches) override;

    void createCharRoom();
    void segmentAction(const platform::UISegmentedControl& control);
    void btnChooseIsAutoClose();
    void btnChooseIsAutoJoin();
    void returnClicked();

    bool textFieldShouldChangeCharacters(platform::UITextField& field, platform::NSRange range,
                                         const std::string& replacement) override;

    std::int64_t iVoiceMod() const { return iVoiceMod_; }
    std::int64_t bAutoDelete() const { return bAutoDelete_; }
    bool isAutoClose() const { return isAutoClose_; }
    bool isAutoJoin() const { return isAutoJoin_; }
    std::int64_t square() const { return square_; }

private:
    std::shared_ptr<platform::UIButton> option(platform::CGRect frame, const std::string& title, bool on,
                                               std::function<void()> action);
    void endEditing();

    std::shared_ptr<platform::UIScrollView> myScrollView_;
    std::shared_ptr<platform::UITextField> nameTextField_;
    std::shared_ptr<platform::UITextField> pwdTextField_;
    std::shared_ptr<platform::UIButton> autoCloseButton_;
    std::shared_ptr<platform::UIButton> autoJoinButton_;
    std::int64_t iVoiceMod_ = 2;
    std::int64_t bAutoDelete_ = 1;
    bool isAutoClose_ = true;
    bool isAutoJoin_ = false;
    std::int64_t square_ = 30;
};
