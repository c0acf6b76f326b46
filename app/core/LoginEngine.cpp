#include "app/core/LoginEngine.h"

#include "app/core/BuildSettings.h"
#include "app/core/UserInfo.h"
#include "app/core/parsers/ResponseParser.h"

const std::shared_ptr<LoginEngine>& LoginEngine::sharedInstance() {
    static const std::shared_ptr<LoginEngine> instance = std::make_shared<LoginEngine>(HOST_NAME());
    return instance;
}

void LoginEngine::getLoginInfo(const std::string& userName, const std::string& password) {
    platform::QueryItems params = {
        {"userName", userName}, {"password", password}, {"platform", PLATFORM()}, {"versionType", VERSION_TYPE()}};
    std::weak_ptr<LoginEngine> weakSelf = std::static_pointer_cast<LoginEngine>(shared_from_this());
    post("/users/loginInfo", params, [weakSelf, userName](const platform::HTTPResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        JsonValue reply = JsonValue::parse(response.body);
        if (!self->filterBuffer(response)) return;
        if (!self->checkSuccessPassingErrors(reply)) return;
        if (auto delegate = self->delegate()) delegate->getLoginInfoFinished(reply, userName);
    });
}

void LoginEngine::listBigV() {
    platform::QueryItems query = {{"branchStoreId", UserInfo::sharedInstance().branchStoreId().value_or("")}};
    std::weak_ptr<LoginEngine> weakSelf = std::static_pointer_cast<LoginEngine>(shared_from_this());
    get("/friends/bigV", query, [weakSelf](const platform::HTTPResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        JsonValue reply = JsonValue::parse(response.body);
        if (!self->filterBuffer(response)) return;
        if (!self->checkSuccess(reply)) return;
        if (auto delegate = self->delegate()) delegate->listBigVFinished(ResponseParser::parseBigVList(reply));
    });
}
