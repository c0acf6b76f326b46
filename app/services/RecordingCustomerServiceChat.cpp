#include "app/services/RecordingCustomerServiceChat.h"

void RecordingCustomerServiceChat::initWithAppKey(const std::string& appKey) { appKeys_.push_back(appKey); }
