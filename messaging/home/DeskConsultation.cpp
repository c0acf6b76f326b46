#include "messaging/home/DeskConsultation.h"

#include "app/screens/IMDeviceForUser.h"
#include "app/ui/LoadingView.h"
#include "app/ui/ToastClass.h"
#include "clientlib/RVDevice.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/chat/ChatViewController.h"

namespace desk {

void startConsultation(platform::UIViewController& screen, Push push) {
    auto device = imDeviceForUser();
    auto manager = device ? device->messageManager() : nullptr;
    if (!manager) return;
    const std::string account = DemoGlobalClass::customerServiceAccount();
    LoadingView::shareInstance()->showInView(screen.view(), "请稍等...");
    std::weak_ptr<platform::UIViewController> weak =
        std::static_pointer_cast<platform::UIViewController>(screen.shared_from_this());
    manager->startConsultationWithAgent(account, [weak, account, push](const RVError& error, const std::string&) {
        LoadingView::shareInstance()->hideView();
        if (!weak.lock()) return;
        if (error.errorCode == 200) {
            push(ChatViewController::initWithSessionId(account));
            return;
        }
        std::string text = "errorCode:" + std::to_string(error.errorCode);
        if (!error.errorDescription.empty()) text += "\rerrorDescription:" + error.errorDescription;
        ToastClass::initWithText(text);
    });
}

}  // namespace desk
