/*
 * Builds the text of a failed request from its RVError, leaving out an empty description, and
 * hands it to chat::showTextHUD for display.
 */
#include "messaging/meetings/MeetingToast.h"

#include "messaging/chat/ChatSupport.h"

namespace meetings {

std::string errorText(const RVError& error) {
    std::string text = "errorCode:" + std::to_string(error.errorCode);
    if (!error.errorDescription.empty()) text += "\rerrorDescription:" + error.errorDescription;
    return text;
}

void showErrorToast(const std::shared_ptr<platform::UIView>& view, const RVError& error) {
    chat::showTextHUD(view, errorText(error), 2);
}

}  // namespace meetings
