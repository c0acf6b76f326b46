#pragma once
// One changeable tag on the member tag screen: its display text in a white
// rounded box with a light border and shadow, wrapping onto more lines when
// wider than the screen allows. It keeps the tag's key and the selection it
// was made with; the screen gives it the switched-on or -off look, which
// the terminal shows as "(selected)" after the text.

#include "platform/ui/UILabel.h"

#include <cstdint>
#include <memory>
#include <string>

class TagLabel : public platform::UILabel {
public:
    TagLabel(std::string name, std::string content, std::int64_t selected);

    // Its size: the text measured within SCREEN_WIDTH - 45 by SCREEN_HEIGHT,
    // plus 20 each way; the origin stays.
    void setSize();
    // Blue with white text when on, white with grey text when off.
    void setSwitchedOn(bool on);

    const std::string& name() const { return name_; }
    const std::string& content() const { return content_; }
    std::int64_t selected() const { return selected_; }

    bool isSwitchedOn() const { return switchedOn_; }

    // The terminal marks a switched-on tag as it marks a selected button.
    std::string screenText() const override { return text() + (switchedOn_ ? " (selected)" : ""); }
    std::string typeName() const override { return "TagLabel"; }

private:
    bool switchedOn_ = false;
    std::string name_;
    std::string content_;
    std::int64_t selected_;
};
