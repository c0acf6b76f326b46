#include "messaging/console/ConsoleText.h"

#include "platform/ui/UIResponder.h"

namespace console {

std::string trimmed(const std::string& text) {
    constexpr const char* kBlank = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

void endEditing() {
    if (auto responder = platform::UIResponder::currentFirstResponder()) responder->resignFirstResponder();
}

std::string errorText(std::int64_t code, const std::string& description) {
    std::string text = "errorCode:" + std::to_string(code);
    if (!description.empty()) text += "\rerrorDescription:" + description;
    return text;
}

}  // namespace console
