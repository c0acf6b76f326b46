#include "app/account/QuickLoginEngine.h"

#include "app/core/BuildSettings.h"

const std::shared_ptr<QuickLoginEngine>& QuickLoginEngine::sharedInstance() {
    static const std::shared_ptr<QuickLoginEngine> instance = std::make_shared<QuickLoginEngine>(HOST_NAME());
    return instance;
}

void QuickLoginEngine::getQuickLoginInfo(const std::string& userName) {
    platform::QueryItems params = {{"userName", userName}, {"platform", PLATFORM()}, {"versionType", VERSION_TYPE()}};
    std::weak_ptr<QuickLoginEngine> weakSelf = std::static_pointer_cast<QuickLoginEngine>(shared_from_this());
    post("/users/loginInfo/quick", params, [weakSelf, userName](const platform::HTTPResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        JsonValue reply = JsonValue::parse(response.body);
        if (!self->filterBuffer(response)) return;
        if (auto delegate = self->delegate()) delegate->getQuickLoginInfoFinished(reply, userName);
    });
}
