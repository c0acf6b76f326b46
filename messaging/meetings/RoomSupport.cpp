/*
 * Gives the room screens their managers, their indicators and their text rules. The managers are
 * fetched from the shared device on each call and may be null, so callers check them before use.
 * Lengths are counted in code points rather than bytes, so a Chinese character counts as one.
 */
#include "messaging/meetings/RoomSupport.h"

#include "clientlib/RVDevice.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/meetings/MeetingToast.h"

#include <algorithm>

using namespace platform;

namespace rooms {

namespace {

constexpr std::size_t kPasswordLimit = 8;
constexpr double kToastSeconds = 2;

}  // namespace

std::shared_ptr<RVMeetingManager> meetingManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->meetingManager() : nullptr;
}

std::shared_ptr<RVVoIPManager> callManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->VoIPManager() : nullptr;
}

void showToast(const std::shared_ptr<UIView>& view, const std::string& text) {
    chat::showTextHUD(view, text, kToastSeconds);
}

void showFailure(const std::shared_ptr<UIView>& view, const RVError& error) {
    showToast(view, meetings::errorText(error));
}

std::shared_ptr<chat::ProgressHUD> showWaiting(const std::shared_ptr<UIView>& view) {
    return chat::ProgressHUD::show(view, "请稍后...");
}

bool acceptsEdit(const UITextField& field, NSRange range, const std::string& replacement, std::size_t otherLimit) {
    if (range.length == 1) return true;
    const std::vector<char32_t> text = TextMeasure::codePoints(field.text());
    // Clamping both ends to the text keeps the unsigned subtraction below from wrapping. In a
    // password field of 6 characters, replacing 2 with 5 gives 6 - 2 + 5 = 9, over 8, and is
    // refused.
    const std::size_t start = std::min(range.location, text.size());
    const std::size_t end = std::min(start + range.length, text.size());
    const std::size_t after = text.size() - (end - start) + TextMeasure::characterCount(replacement);
    return after <= (field.tag() == kPasswordFieldTag ? kPasswordLimit : otherLimit);
}

std::string signedInUser() { return DemoGlobalClass::sharedInstance().userName().value_or(""); }

std::string lastFour(const std::string& text) {
    const std::vector<char32_t> points = TextMeasure::codePoints(text);
    // "12345" gives "2345", while "1234" is returned whole.
    return points.size() >= 5 ? TextMeasure::utf8(points, points.size() - 4, points.size()) : text;
}

}  // namespace rooms
