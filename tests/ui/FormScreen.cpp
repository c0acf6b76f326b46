/*
 * Builds a two-field form in code and acts as the delegate of both fields. Typing passes through
 * textFieldShouldChangeCharacters, which filters the phone number as it is entered, and the return
 * key moves focus from the name to the phone. The button leads to submit, which checks the name
 * first, then the phone, and shows one alert for each press.
 */
#include "tests/ui/FormScreen.h"

#include "platform/ui/TextMeasure.h"

#include <algorithm>

using namespace platform;

namespace formscreen {

void FormScreen::viewDidLoad() {
    setTitle("登记");
    auto root = view();
    auto makeField = [&](const std::string& placeholder) {
        auto field = std::make_shared<UITextField>();
        field->setPlaceholder(placeholder);
        field->setFont(UIFont::systemFontOfSize(15));
        field->setDelegate(selfAs<FormScreen>());
        root->addSubview(field);
        return field;
    };
    nameField = makeField("姓名");
    nameField->setReturnKeyType(UIReturnKeyType::Next);
    nameField->constraints()
        .top(root->topAnchor(), 84)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(44);
    phoneField = makeField("手机号");
    phoneField->setKeyboardType(UIKeyboardType::NumberPad);
    phoneField->constraints()
        .top(nameField->bottomAnchor(), 10)
        .left(root->leftAnchor(), 15)
        .right(root->rightAnchor(), -15)
        .height(44);
    submitButton = std::make_shared<UIButton>();
    submitButton->setTitle("提交");
    std::weak_ptr<FormScreen> weak = selfAs<FormScreen>();
    // The screen owns the button and the button keeps this closure, so a strong capture would form
    // a cycle and neither would be freed.
    submitButton->addTarget(UIControlEvents::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->submit();
    });
    root->addSubview(submitButton);
    submitButton->constraints()
        .top(phoneField->bottomAnchor(), 30)
        .centerX(root->centerXAnchor())
        .width(200)
        .height(44);
}

bool FormScreen::textFieldShouldChangeCharacters(UITextField& field, NSRange range, const std::string& string) {
    if (&field != phoneField.get()) return true;
    if (!std::all_of(string.begin(), string.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    // Length after the edit: with 11 digits present, replacing 2 by 2 gives 11 and passes, while
    // inserting one gives 12 and is refused. Bytes equal characters in string because only digits
    // get this far; a deletion passes an empty string, which the digit check accepts.
    return TextMeasure::characterCount(field.text()) - range.length + string.size() <= 11;
}

bool FormScreen::textFieldShouldReturn(UITextField& field) {
    if (&field == nameField.get())
        phoneField->becomeFirstResponder();
    else
        field.resignFirstResponder();
    return false;
}

void FormScreen::submit() {
    // Counted before the checks, so refused attempts are included.
    ++submissions;
    if (nameField->text().empty()) return showAlert("操作信息", "请输入姓名");
    if (phoneField->text().size() != 11) return showAlert("操作信息", "手机号格式不正确");
    showAlert("提交成功", nameField->text() + " " + phoneField->text());
}

void FormScreen::showAlert(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<UIAlertView>(title, message, nullptr, "确定");
    alert->show();
}

}  // namespace formscreen
