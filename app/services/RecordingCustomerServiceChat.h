#pragma once
// The customer-service chat's stand-in: records the app keys it was started
// with; its conversation is a screen saying that online service is not
// offered here and naming the service telephone number.

#include "app/services/CustomerServiceChat.h"

#include <vector>

class RecordingCustomerServiceChat : public CustomerServiceChat {
public:
    static constexpr const char* kUnavailable = "此版本不提供在线客服";
    static constexpr const char* kCallUs = "如需帮助，请拨打服务电话";

    void initWithAppKey(const std::string& appKey) override;
    std::shared_ptr<platform::UIViewController> chatViewController() override;
    const std::vector<std::string>& appKeys() const { return appKeys_; }

private:
    std::vector<std::string> appKeys_;
};
