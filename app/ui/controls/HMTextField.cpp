/*
 * Builds a form field whose title is the text field's left view and whose underline is a subview
 * recoloured as editing starts and ends. create stores the texts before applyStyle, because style1
 * reads them once; changing title or placeholderCL later does not update the views.
 */
#include "app/ui/controls/HMTextField.h"

#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/controls/HMLabel.h"

using namespace platform;

std::shared_ptr<HMTextField> HMTextField::create(const std::string& title, const std::string& placeholder) {
    auto field = std::make_shared<HMTextField>();
    // Done here and not in a constructor, because the delegate pointer must share ownership with
    // the finished object.
    field->setDelegate(std::static_pointer_cast<UITextFieldDelegate>(field));
    field->title = title;
    field->placeholderCL = placeholder;
    field->applyStyle();
    return field;
}

void HMTextField::applyStyle() { style1(); }

void HMTextField::style1() {
    setFont(uifont::font3());
    setTextColor(uicolor::color3());
    NSTextAttributes grey;
    grey.foregroundColor = uicolor::color4(0.5);
    setAttributedPlaceholder(NSAttributedString(placeholderCL.value_or(""), grey));
    setClearButtonMode(UITextFieldViewMode::WhileEditing);

    auto titleLabel = std::make_shared<HMLabel>(HMLabelStyle::Style_33, title.value_or(""));
    titleLabel->setTextAlignment(NSTextAlignment::Left);
    titleLabel->setFrame(CGRectMake(0, 0, 80, 22.5));
    setLeftView(titleLabel);
    setLeftViewMode(UITextFieldViewMode::Always);

    // 44.5 plus 0.5 puts the line's lower edge at 45 points.
    line = std::make_shared<UIView>(CGRectMake(0, 44.5, Constants::MAIN_SCREEN_WIDTH() - 24, 0.5));
    line->setBackgroundColor(uicolor::color6());
    addSubview(line);
}

void HMTextField::highlight() {
    // The line does not exist until style1 has run, so editing events before that are ignored.
    if (line) line->setBackgroundColor(uicolor::color1());
}

void HMTextField::dehighlight() {
    if (line) line->setBackgroundColor(uicolor::color6());
}
