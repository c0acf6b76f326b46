#pragma once
// A contact of the console: its name, number and portrait, a button that
// opens the IM conversation with it and one that offers four kinds of call:
// "VoIP音频" (a voice call), "VoIP视频" (a video call), "落地电话" (a call
// to the telephone number) and "回拨电话" (a call-back), each opening the
// call screens through the navigation registry.
//
// dict: "name", "phone" and "account" (the IM account).

#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class ContactDetailViewController : public platform::UIViewController {
public:
    explicit ContactDetailViewController(platform::PlistValue::Dictionary dict) : dict_(std::move(dict)) {}

    void viewDidLoad() override;
    void prepareUI();
    void returnClicked();
    void contactBtnClicked();
    void voipCallBtnTouch();
    void voipVoiceCall();
    void voipVideoCall();
    void voipLandingCall();
    void voipCallBack();

    const platform::PlistValue::Dictionary& dict() const { return dict_; }

private:
    std::string entry(const char* key) const;
    void presentCall(const char* screen, const platform::PlistValue::Dictionary& arguments);

    platform::PlistValue::Dictionary dict_;
};
