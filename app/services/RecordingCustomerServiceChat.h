#pragma once
// The customer-service chat's stand-in: records the app keys it was started with.

#include "app/services/CustomerServiceChat.h"

#include <vector>

class RecordingCustomerServiceChat : public CustomerServiceChat {
public:
    void initWithAppKey(const std::string& appKey) override;
    const std::vector<std::string>& appKeys() const { return appKeys_; }

private:
    std::vector<std::string> appKeys_;
};
