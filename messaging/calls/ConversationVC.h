#pragma once
// The call-back screen: as soon as it loads it asks the IM/VoIP service to
// ring the staff member's telephone and the member's and join the two; when
// the service takes the request it says "即将来电,请注意接听" below the
// service telephone number. A refused request shows nothing more.

#include "platform/foundation/PlistValue.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <memory>

class ConversationVC : public platform::UIViewController {
public:
    static std::shared_ptr<ConversationVC> initWithData(const platform::PlistValue::Dictionary& member);

    void viewDidLoad() override;
    // Sends the call-back request (once, from viewDidLoad).
    void callUser();
    // The left bar item (the messaging screens' title bar) and its back button.
    void initTitleItem();
    void popViewController();

    // The status line; on screen only once the service took the request.
    const std::shared_ptr<platform::UILabel>& labelText2() const { return labelText2_; }

private:
    platform::PlistValue::Dictionary tempD_;
    std::shared_ptr<platform::UILabel> labelText2_;
};
