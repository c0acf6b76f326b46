/*
 * Keeps the app keys it is given, in call order and with duplicates, and builds a new notice
 * screen for each request for a chat. The screen stacks three centred labels, each hung from the
 * one before it. The keys have no effect on the screen.
 */
#include "app/services/RecordingCustomerServiceChat.h"

#include "app/ui/util/ServicePhoneNumber.h"
#include "platform/ui/UILabel.h"

namespace {

// Where the package's conversation would be.
class CustomerServiceStandInVC : public platform::UIViewController {
public:
    void viewDidLoad() override {
        using namespace platform;
        setTitle("小薇在线");
        view()->setBackgroundColor(UIColor::whiteColor());
        std::shared_ptr<UIView> above;
        // Each text is copied into a std::string, so constants and the phone number can share one
        // loop. The order of the list is the order on the screen.
        for (const std::string& text : {std::string(RecordingCustomerServiceChat::kUnavailable),
                                        std::string(RecordingCustomerServiceChat::kCallUs),
                                        std::string(servicePhoneNumber())}) {
            auto label = std::make_shared<UILabel>();
            label->setText(text);
            label->setTextAlignment(NSTextAlignment::Center);
            view()->addSubview(label);
            label->constraints().centerX(view()->centerXAnchor());
            // The first label has nothing above it and starts 60 points below the view's top; each
            // later one starts 10 points below the bottom of its predecessor.
            if (above)
                label->constraints().top(above->bottomAnchor(), 10);
            else
                label->constraints().top(view()->topAnchor(), 60);
            above = label;
        }
    }
};

}  // namespace

void RecordingCustomerServiceChat::initWithAppKey(const std::string& appKey) { appKeys_.push_back(appKey); }

std::shared_ptr<platform::UIViewController> RecordingCustomerServiceChat::chatViewController() {
    return std::make_shared<CustomerServiceStandInVC>();
}
