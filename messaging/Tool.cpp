#include "messaging/Tool.h"

std::shared_ptr<platform::UIColor> Tool::colorWithHexString(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return platform::UIColor::clearColor();
    std::string digits = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'X' || digits[1] == 'x')) digits.erase(0, 2);
    return platform::UIColor::colorWithHexString(digits);
}
