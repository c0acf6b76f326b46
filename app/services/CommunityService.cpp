/*
 * Keeps the current service in one static, which starts as a RecordingCommunityService on first
 * use and which setSharedInstance() replaces for later callers.
 */
#include "app/services/CommunityService.h"

#include "app/services/RecordingCommunityService.h"

namespace {

std::shared_ptr<CommunityService>& installed() {
    static std::shared_ptr<CommunityService> service = std::make_shared<RecordingCommunityService>();
    return service;
}

}  // namespace

std::shared_ptr<CommunityService> CommunityService::sharedInstance() { return installed(); }

void CommunityService::setSharedInstance(std::shared_ptr<CommunityService> service) {
    installed() = std::move(service);
}
