#pragma once
// The editor of one text field of a health profile (name, emergency
// contact's telephone, member card number): the field's title and a text
// field in one white row, the keyboard up whenever the screen shows, and
// "保存". An empty text asks for data and keeps the screen; any other text,
// blanks included, goes back unchanged to the opener with the node's tag,
// then the screen goes back. The back item hands nothing back. Opened
// without a tag or a receiver, "保存" only closes.

#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UITextField.h"

#include <memory>
#include <optional>
#include <string>

class HealthBaseInfoEditVC;

class HealthBaseInfoEditDelegate {
public:
    virtual ~HealthBaseInfoEditDelegate() = default;
    virtual void HealthBaseInfoDidEdit(HealthBaseInfoEditVC& editor, const std::string& value,
                                       const std::string& tagStr) = 0;
};

class HealthBaseInfoEditVC : public BaseViewController, public platform::UITextFieldDelegate {
public:
    HealthBaseInfoEditVC();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void rightBarButtonItemClickAction();

    std::weak_ptr<HealthBaseInfoEditDelegate> healthBaseInfoEditDelegate;
    std::optional<std::string> tagStr;
    std::shared_ptr<HMButton> button;
    const std::shared_ptr<platform::UITextField> textField;
    const std::shared_ptr<HMLabel> labelType;

private:
    void initView();
    void initButton();
};
