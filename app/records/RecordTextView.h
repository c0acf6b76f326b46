#pragma once
// The editor's text box. While empty it shows the grey hint "服务内容" (the
// terminal lists it by that hint, so that it can be typed into).

#include "platform/ui/UITextView.h"

#include <string>

class RecordTextView : public platform::UITextView {
public:
    std::string screenText() const override { return text().empty() ? "服务内容" : text(); }
    std::string typeName() const override { return "RecordTextView"; }
};
