#pragma once
// The IM profile of the signed-in IM account: nickname, sex, birthday (a date
// picker over the window) and signature, saved to the IM service. The console
// home pushes it without a back button while the profile still has to be
// entered; it leaves only after a successful save then.

#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class PersonInfoViewController : public platform::UIViewController, public platform::UITextFieldDelegate {
public:
    explicit PersonInfoViewController(bool isDisplayBack = false) : isDisplayBack(isDisplayBack) {}

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void returnClicked();
    void chageModeBtn(int tag);
    void refreshModeCheckImage();
    void changeDate();
    void keyboardHide();
    void saveBtnClicked();
    static std::string getDateStr(platform::UIDatePicker::Date date);

    bool textFieldShouldBeginEditing(platform::UITextField& field) override;
    void textFieldDidBeginEditing(platform::UITextField& field) override;
    void textFieldDidEndEditing(platform::UITextField& field) override;

    const bool isDisplayBack;
    std::int64_t sex() const { return sex_; }
    const std::shared_ptr<platform::UITextField>& nickNameField() const { return nickNameField_; }
    const std::shared_ptr<platform::UITextField>& birthField() const { return birthField_; }
    const std::shared_ptr<platform::UITextView>& signField() const { return signField_; }
    const std::shared_ptr<platform::UIDatePicker>& datepicker() const { return datepicker_; }
    const std::shared_ptr<platform::UIImageView>& sexMale() const { return sexMale_; }
    const std::shared_ptr<platform::UIImageView>& sexFemale() const { return sexFemale_; }

private:
    void removePicker();
    void addSexChoice(platform::CGFloat x, int tag, const std::string& title);

    std::int64_t sex_ = 0;
    std::shared_ptr<platform::UITextField> nickNameField_;
    std::shared_ptr<platform::UITextField> birthField_;
    std::shared_ptr<platform::UITextView> signField_;
    std::shared_ptr<platform::UIDatePicker> datepicker_;
    std::shared_ptr<platform::UIImageView> sexMale_;
    std::shared_ptr<platform::UIImageView> sexFemale_;
};
