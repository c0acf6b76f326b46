/*
 * Takes the input focus from the current first responder, if any, and formats error messages: code
 * 5 with an empty description gives "errorCode:5".
 */
#include "messaging/console/ConsoleText.h"

#include "platform/ui/UIResponder.h"

namespace console {

void endEditing() {
    if (auto responder = platform::UIResponder::currentFirstResponder()) responder->resignFirstResponder();
}

std::string errorText(std::int64_t code, const std::string& description) {
    std::string text = "errorCode:" + std::to_string(code);
    if (!description.empty()) text += "\rerrorDescription:" + description;
    return text;
}

}  // namespace console
