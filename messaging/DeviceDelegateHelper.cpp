#include "messaging/DeviceDelegateHelper.h"

const std::shared_ptr<DeviceDelegateHelper>& DeviceDelegateHelper::sharedInstance() {
    static const std::shared_ptr<DeviceDelegateHelper> instance = std::make_shared<DeviceDelegateHelper>();
    return instance;
}
