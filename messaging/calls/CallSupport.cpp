/*
 * Holds the helpers that the call screens lean on: access to the call manager, unpacking of call
 * events, failure texts, the duration clock and small view factories. The clock only counts and
 * formats; the timer drives it from the main loop and hands each new text to the screen's
 * function.
 */
#include "messaging/calls/CallSupport.h"

#include "clientlib/RVDevice.h"
#include "clientlib/RVVoIP.h"
#include "clientlib/RVVoIPManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UILabel.h"

#include <any>
#include <cstdio>

namespace calls {

std::shared_ptr<RVVoIPManager> voipManager() {
    auto device = RVDevice::sharedInstance();
    return device ? device->VoIPManager() : nullptr;
}

// The pointer form of any_cast gives null for an object of another type instead of throwing. The
// result points into the notification and must not outlive it.
const VoIPCall* callEventOf(const platform::NSNotification& notification) {
    return std::any_cast<VoIPCall>(&notification.object);
}

// 175486 is also the reason the messaging delegate gives when it rejects a call during another
// one.
bool isBusyFailure(std::int64_t reason) { return reason == 175486 || reason == 175603; }

std::string failureText(std::int64_t reason) {
    if (reason == 175001) return "网络不给力";
    if (isBusyFailure(reason)) return "您拨叫的用户正忙，请稍后再拨";
    if (reason == 175404) return "对方不在线";
    if (reason == 175409) return "呼叫超时";
    if (reason == 170013) return "该版本不支持此功能";
    if (reason == 170014) return "对方版本不支持音频";
    return "呼叫失败";
}

// Each unit carries into the next: 59:59 becomes 0 seconds, 0 minutes and 1 hour, which text()
// shows as "01:00:00".
void CallClock::tick() {
    if (++ssInt < 60) return;
    ssInt -= 60;
    if (++mmInt < 60) return;
    mmInt -= 60;
    if (++hhInt == 24) hhInt = 0;
}

std::string CallClock::text() const {
    char text[16];
    if (hhInt >= 1) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", hhInt, mmInt, ssInt);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", mmInt, ssInt);
    }
    return text;
}

void CallDurationTimer::start(std::function<void(const std::string&)> show) {
    // A second start during a call is ignored and its function dropped, so two timers never
    // advance the same clock.
    if (timer_.isValid()) return;
    // The timer's function shares ownership of the clock instead of pointing at this object.
    auto clock = clock_;
    auto tick = [clock, show = std::move(show)] {
        clock->tick();
        show(clock->text());
    };
    timer_ = platform::MainLoop::shared().scheduleRepeating(1.0, tick);
    // Counts at once, so a fresh clock shows "00:01" without waiting a second.
    tick();
}

// Only the timer goes; the clock keeps its value, and a later start would count on from there.
void CallDurationTimer::stop() {
    if (timer_.isValid()) timer_.invalidate();
    timer_ = {};
}

// Dividing by 255.0 keeps the fraction, 46 giving about 0.18; an integer division would turn
// everything below 255 into 0.
std::shared_ptr<platform::UIColor> rgb(int red, int green, int blue) {
    return platform::UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1);
}

std::shared_ptr<platform::UILabel> whiteLabel(platform::CGRect frame, const std::string& text) {
    auto label = std::make_shared<platform::UILabel>(frame);
    label->setBackgroundColor(platform::UIColor::clearColor());
    label->setTextColor(platform::UIColor::whiteColor());
    label->setTextAlignment(platform::NSTextAlignment::Center);
    label->setText(text);
    return label;
}

std::shared_ptr<platform::UIColor> onColour() { return rgb(46, 184, 111); }

}  // namespace calls
