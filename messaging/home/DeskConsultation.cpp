/*
 * Runs one asynchronous request to the messaging client and reports its outcome through the
 * caller's two callbacks, of which at most one runs. Without a device or a message manager nothing
 * happens at all, not even the progress box.
 */
#include "messaging/home/DeskConsultation.h"

#include "app/screens/IMDeviceForUser.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/ChatViewController.h"

namespace desk {

void startConsultation(platform::UIViewController& screen, Push push, Toast toast) {
    auto device = imDeviceForUser();
    auto manager = device ? device->messageManager() : nullptr;
    if (!manager) return;
    const std::string account = DemoGlobalClass::customerServiceAccount();
    auto hud = chat::ProgressHUD::show(screen.view(), "请稍等...");
    std::weak_ptr<platform::UIViewController> weak =
        std::static_pointer_cast<platform::UIViewController>(screen.shared_from_this());
    manager->startConsultationWithAgent(account, [weak, account, push, toast, hud](const RVError& error,
                                                                                   const std::string&) {
        // The box is hidden before the screen is checked, so it goes away even if the screen has
        // gone.
        hud->hide();
        if (!weak.lock()) return;
        if (error.errorCode == 200) {
            push(ChatViewController::initWithSessionId(account));
            return;
        }
        // Code 500 with description "busy" gives "errorCode:500\rerrorDescription:busy"; without a
        // description the code stands alone.
        std::string text = "errorCode:" + std::to_string(error.errorCode);
        if (!error.errorDescription.empty()) text += "\rerrorDescription:" + error.errorDescription;
        toast(text);
    });
}

}  // namespace desk
