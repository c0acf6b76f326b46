#pragma once
// An article's page: the messaging title bar ("患教中心") with "发送", over a
// web view that scales the page to fit and loads the article's "linkUrl"
// once, when the view loads (webpage::load: only an http or https address
// loads). There is no loading overlay. "发送" sends the article into the
// one-to-one conversation it came from (its dictionary names the member's
// "voipAccount"), as the mass article send when a mass-message conversation
// asked for it (the selection store's "HJ" mark), else to members still to
// be chosen in the member picker.

#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWebView.h"

#include <memory>
#include <string>

class ShowHuanjiaoVC : public platform::UIViewController {
public:
    // The article, with the member's keys when it came from a conversation.
    static std::shared_ptr<ShowHuanjiaoVC> initWithData(const platform::PlistValue::Dictionary& article);

    void viewDidLoad() override;
    void sendAction();

    const platform::PlistValue::Dictionary& tempD() const { return tempD_; }
    const std::string& linkUrl() const { return linkUrl_; }
    const std::shared_ptr<platform::UIWebView>& web() const { return web_; }
    const std::shared_ptr<platform::UIButton>& sendButton() const { return sendButton_; }

private:
    platform::PlistValue::Dictionary tempD_;
    std::string linkUrl_;
    std::shared_ptr<platform::UIWebView> web_;
    std::shared_ptr<platform::UIButton> sendButton_;
};
