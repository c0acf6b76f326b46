#pragma once
// The form for one new value of a laboratory value: the value's name, a
// text field and the unit in one white row, and "完成". An empty text asks
// for data; a text that is not one number (the words inf, infinity and nan
// count as numbers) asks for a correct value; both keep the screen open. An
// accepted number goes to the opener as it was read, then the screen goes
// back. The opener
// sets the texts of labelType and labelUnit.

#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UITextField.h"

#include <memory>

class AddHealthHistoryVC;

class AddHealthHistoryDelegate {
public:
    virtual ~AddHealthHistoryDelegate() = default;
    virtual void healthHistoryDidAdd(AddHealthHistoryVC& screen, double value) = 0;
};

class AddHealthHistoryVC : public BaseViewController, public platform::UITextFieldDelegate {
public:
    AddHealthHistoryVC();

    void viewDidLoad() override;
    void rightBarButtonItemClickAction();

    std::weak_ptr<AddHealthHistoryDelegate> addHealthHistoryDelegate;
    const std::shared_ptr<HMButton> button;
    const std::shared_ptr<platform::UITextField> textField;
    const std::shared_ptr<HMLabel> labelType;
    const std::shared_ptr<HMLabel> labelUnit;

private:
    void initView();
};
