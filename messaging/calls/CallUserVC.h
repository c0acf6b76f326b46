#pragma once
// The free-call screen, opened from a member chat: the staff member and the
// member side by side, the terms of the free call and "开始通话", which asks
// how many free minutes the store has left today. The alert that shows them
// offers "继续", the call-back screen.

#include "messaging/YMNetLib.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class CallUserVC : public platform::UIViewController, public YMNetLibDelegate {
public:
    static constexpr const char* kMinutesLeftRequest = "messages/call/minutes/left?";

    // The chat's member dictionary ("patientName", "headImgUrl", "telephone").
    static std::shared_ptr<CallUserVC> initWithData(const platform::PlistValue::Dictionary& member);

    void viewDidLoad() override;
    // "开始通话".
    void callUser();
    void getLeftTime();
    void NetDoOverSuccess(const JsonValue& reply) override;
    // "今日免费电话时间剩余%@分钟" with "取消" and "继续".
    void showAlertController(const std::string& minutesLeft);
    // The left bar item (the messaging screens' title bar) and its back button.
    void initTitleItem();
    void popViewController();

    const platform::PlistValue::Dictionary& tempD() const { return tempD_; }

private:
    platform::PlistValue::Dictionary tempD_;
    std::string req_;
    std::shared_ptr<platform::UILabel> titleUserName_;
};
