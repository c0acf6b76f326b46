#pragma once
// The input field of the sign-in and form screens: an 80-point title column
// on the left, a grey placeholder, a clear button while editing, and a thin
// line under it that is blue exactly while the field is being edited. The
// field is its own delegate; a screen that sets another delegate switches
// the line itself through highlight and dehighlight.

#include "platform/ui/UITextField.h"

#include <memory>
#include <optional>
#include <string>

enum class HMTextFieldStyle { Style_1 };

class HMTextField : public platform::UITextField, public platform::UITextFieldDelegate {
public:
    static std::shared_ptr<HMTextField> create(const std::string& title, const std::string& placeholder);

    std::optional<std::string> title;
    std::optional<std::string> placeholderCL;
    std::shared_ptr<platform::UIView> line;
    std::optional<HMTextFieldStyle> style;

    void applyStyle();
    void style1();
    void highlight();
    void dehighlight();

    void textFieldDidBeginEditing(platform::UITextField&) override { highlight(); }
    void textFieldDidEndEditing(platform::UITextField&) override { dehighlight(); }

    std::string typeName() const override { return "HMTextField"; }
};
