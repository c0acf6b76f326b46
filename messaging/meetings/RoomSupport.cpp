#include "messaging/meetings/RoomSupport.h"

#include "app/ui/LoadingView.h"
#include "app/ui/ToastClass.h"
#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"

#include <algorithm>

using namespace platform;

namespace rooms {

namespace {

constexpr std::size_t kPasswordLimit = 8;

}  // namespace

std::shared_ptr<RVMeetingManager> meetingManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->meetingManager() : nullptr;
}

std::shared_ptr<RVVoIPManager> callManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->VoIPManager() : nullptr;
}

std::string failureText(const RVError& error) {
    std::string text = "errorCode:" + std::to_string(error.errorCode);
    if (!error.errorDescription.empty()) text += "\rerrorDescription:" + error.errorDescription;
    return text;
}

void showToast(const std::string& text) { ToastClass::initWithText(text); }

void showWaiting(const std::shared_ptr<UIView>& view) { LoadingView::shareInstance()->showInView(view, "请稍后..."); }

void hideWaiting() { LoadingView::shareInstance()->hideView(); }

bool acceptsEdit(const UITextField& field, NSRange range, const std::string& replacement, std::size_t otherLimit) {
    if (range.length == 1) return true;
    const std::vector<char32_t> text = TextMeasure::codePoints(field.text());
    const std::size_t start = std::min(range.location, text.size());
    const std::size_t end = std::min(start + range.length, text.size());
    const std::size_t after = text.size() - (end - start) + TextMeasure::characterCount(replacement);
    return after <= (field.tag() == kPasswordFieldTag ? kPasswordLimit : otherLimit);
}

std::string signedInUser() { return DemoGlobalClass::sharedInstance().userName().value_or(""); }

std::string lastFour(const std::string& text) {
    const std::vector<char32_t> points = TextMeasure::codePoints(text);
    return points.size() >= 5 ? TextMeasure::utf8(points, points.size() - 4, points.size()) : text;
}

}  // namespace rooms
