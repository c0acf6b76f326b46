#pragma once
// The customer-service chat package, started with its app key at launch.
// sharedInstance() answers the installed package; without one it is a
// RecordingCustomerServiceChat.

#include "platform/ui/UIViewController.h"

#include <memory>
#include <string>

class CustomerServiceChat {
public:
    virtual ~CustomerServiceChat() = default;

    static std::shared_ptr<CustomerServiceChat> sharedInstance();
    static void setSharedInstance(std::shared_ptr<CustomerServiceChat> chat);

    // Starts the package, with no exception handler of its own.
    virtual void initWithAppKey(const std::string& appKey) = 0;
    // The package's conversation with the customer service ("小薇在线").
    virtual std::shared_ptr<platform::UIViewController> chatViewController() = 0;
};
