#pragma once
// An article's page (only an http or https address is loaded) with "发送":
// into the one-to-one conversation the article came from (its dictionary
// names the member's "voipAccount"), as the mass article send when a
// mass-message conversation asked for it (the selection store's "HJ" mark),
// else to members still to be chosen in the member picker.

#include "app/screens/WebVC.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIButton.h"

#include <memory>
#include <string>

class ShowHuanjiaoVC : public WebVC {
public:
    // The article, with the member's keys when it came from a conversation.
    static std::shared_ptr<ShowHuanjiaoVC> initWithData(const platform::PlistValue::Dictionary& article);

    void viewDidLoad() override;
    void sendAction();

    const platform::PlistValue::Dictionary& tempD() const { return tempD_; }
    const std::shared_ptr<platform::UIButton>& sendButton() const { return sendButton_; }

private:
    platform::PlistValue::Dictionary tempD_;
    std::shared_ptr<platform::UIButton> sendButton_;
};
