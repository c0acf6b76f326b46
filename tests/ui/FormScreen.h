#pragma once
// A small form used to drive the view layer: a name, a mobile number (digits
// only, at most 11) and a submit button that checks both and answers with an
// alert.

#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

namespace formscreen {

class FormScreen : public platform::UIViewController, public platform::UITextFieldDelegate {
public:
    void viewDidLoad() override;

    bool textFieldShouldChangeCharacters(platform::UITextField& field, platform::NSRange range,
                                         const std::string& string) override;
    bool textFieldShouldReturn(platform::UITextField& field) override;

    std::shared_ptr<platform::UITextField> nameField;
    std::shared_ptr<platform::UITextField> phoneField;
    std::shared_ptr<platform::UIButton> submitButton;
    int submissions = 0;

private:
    void submit();
    void showAlert(const std::string& title, const std::string& message);
};

}  // namespace formscreen
