#pragma once
// What the call screens share: the facade's call manager, the text of a
// failed call, the call-duration clock and the colours of the screens.

#include "platform/foundation/MainLoop.h"
#include "platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class RVVoIPManager;
struct VoIPCall;

namespace platform {
class UIColor;
class UILabel;
struct NSNotification;
}  // namespace platform

namespace calls {

// The shared facade's call manager; null on a stand-in without calls.
std::shared_ptr<RVVoIPManager> voipManager();

// The call event a KNOTIFICATION_onCallEvent carries, or null.
const VoIPCall* callEventOf(const platform::NSNotification& notification);

// The status line of a failed call (status 2) by its reason.
std::string failureText(std::int64_t reason);

// Whether the failure is the other side's busy line or refusal, which the
// library follows with its busy tone and a release.
bool isBusyFailure(std::int64_t reason);

// The call-duration clock: one tick a second; hours wrap from 23 to 0.
struct CallClock {
    int hhInt = 0;
    int mmInt = 0;
    int ssInt = 0;

    void tick();
    // "mm:ss", or "hh:mm:ss" from the first hour on.
    std::string text() const;
};

// The clock's timer on the main loop: a tick a second, the first at once,
// each shown through the function given (which holds its screen weakly).
class CallDurationTimer {
public:
    ~CallDurationTimer() { stop(); }
    // Does nothing while the clock runs.
    void start(std::function<void(const std::string&)> show);
    void stop();
    bool isRunning() const { return timer_.isValid(); }
    const CallClock& clock() const { return *clock_; }

private:
    std::shared_ptr<CallClock> clock_ = std::make_shared<CallClock>();
    platform::MainLoop::TimerHandle timer_;
};

// Runs the screen's member after the delay on the main loop, unless the
// screen is gone by then.
template <typename Screen>
void runLater(double seconds, const std::shared_ptr<Screen>& screen, void (Screen::*member)()) {
    std::weak_ptr<Screen> weak = screen;
    platform::MainLoop::shared().postAfter(seconds, [weak, member] {
        if (auto alive = weak.lock()) (alive.get()->*member)();
    });
}

// A label of the call screens: clear background, white text, centred.
std::shared_ptr<platform::UILabel> whiteLabel(platform::CGRect frame, const std::string& text);

// Button titles that are on (a function switched on) and the screens' backgrounds.
std::shared_ptr<platform::UIColor> onColour();
std::shared_ptr<platform::UIColor> rgb(int red, int green, int blue);

}  // namespace calls
