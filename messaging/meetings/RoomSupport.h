#pragma once
// What the voice meeting room screens share: the failure text of a request,
// the text-only indicator, the waiting indicator, the length rule of their
// text fields and the signed-in IM account.

#include "clientlib/RVError.h"
#include "clientlib/RVMeetingManager.h"
#include "clientlib/RVVoIPManager.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/UITextField.h"

#include <memory>
#include <string>

namespace chat {
class ProgressHUD;
}

namespace rooms {

// The voice meeting room's meeting type.
inline constexpr std::int64_t kVoiceRoom = 1;
// The tag of a password field: at most 8 characters.
inline constexpr int kPasswordFieldTag = 9999;

// The meeting manager of the shared device (none on a device without a service).
std::shared_ptr<RVMeetingManager> meetingManager();
// The call manager of the shared device (mute, loudspeaker, statistics).
std::shared_ptr<RVVoIPManager> callManager();

// A text-only indicator of the text over the view for 2 seconds; a failed
// request's shows its code (and description).
void showToast(const std::shared_ptr<platform::UIView>& view, const std::string& text);
void showFailure(const std::shared_ptr<platform::UIView>& view, const RVError& error);
// The waiting indicator "请稍后..." over the view, until the request's
// completion hides it.
std::shared_ptr<chat::ProgressHUD> showWaiting(const std::shared_ptr<platform::UIView>& view);

// The length rule of the room fields: an edit replacing exactly one
// character is taken; otherwise the text after the edit may hold at most 8
// characters in a password field and at most otherLimit in any other.
bool acceptsEdit(const platform::UITextField& field, platform::NSRange range, const std::string& replacement,
                 std::size_t otherLimit);

// The IM account signed in (empty when none is stored).
std::string signedInUser();
// The last four characters of a text of five or more, else the text.
std::string lastFour(const std::string& text);

}  // namespace rooms
