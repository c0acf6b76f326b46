#pragma once
// Colours from hexadecimal texts for the messaging screens, and replies made
// fit for the user defaults.

#include "app/core/parsers/JsonValue.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIColor.h"

#include <memory>
#include <string>

class Tool {
public:
    // Six hexadecimal digits, with or without a leading "#" or "0X" (any
    // case), blanks around them ignored; a clear colour for any other text.
    static std::shared_ptr<platform::UIColor> colorWithHexString(const std::string& text);
    // A copy of a reply's value in which every null is the empty text, inside
    // objects and arrays too (to a depth of 64): whole numbers stay integers,
    // others reals.
    static platform::PlistValue changeType(const JsonValue& value);
};
