/*
 * Holds the current chat package in a function's static variable. installed() returns it by
 * reference, so the setter can replace what the getter copies out.
 */
#include "app/services/CustomerServiceChat.h"

#include "app/services/RecordingCustomerServiceChat.h"

namespace {

std::shared_ptr<CustomerServiceChat>& installed() {
    static std::shared_ptr<CustomerServiceChat> chat = std::make_shared<RecordingCustomerServiceChat>();
    return chat;
}

}  // namespace

std::shared_ptr<CustomerServiceChat> CustomerServiceChat::sharedInstance() { return installed(); }

void CustomerServiceChat::setSharedInstance(std::shared_ptr<CustomerServiceChat> chat) {
    installed() = std::move(chat);
}
