#pragma once
// Colours from hexadecimal texts for the messaging screens.

#include "platform/ui/UIColor.h"

#include <memory>
#include <string>

class Tool {
public:
    // Six hexadecimal digits, with or without a leading "#" or "0X" (any
    // case), blanks around them ignored; a clear colour for any other text.
    static std::shared_ptr<platform::UIColor> colorWithHexString(const std::string& text);
};
