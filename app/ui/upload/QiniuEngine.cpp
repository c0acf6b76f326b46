/*
 * Requests an upload token and hands the reply's fields to the delegate. The reply must pass
 * filterBuffer and then checkSuccess first; otherwise the delegate is not called from here.
 */
#include "app/ui/upload/QiniuEngine.h"

const std::shared_ptr<QiniuEngine>& QiniuEngine::sharedInstance() {
    static const std::shared_ptr<QiniuEngine> instance = std::make_shared<QiniuEngine>(HOST_NAME());
    return instance;
}

void QiniuEngine::getToken(const std::string& patientId, int type) {
    platform::QueryItems query = {{"patientId", patientId}, {"type", std::to_string(type)}};
    std::weak_ptr<QiniuEngine> weakSelf = std::static_pointer_cast<QiniuEngine>(shared_from_this());
    get("/images/qiniu/upToken", query, [weakSelf, type](const platform::HTTPResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        JsonValue reply = JsonValue::parse(response.body);
        if (!self->filterBuffer(response)) return;
        if (!self->checkSuccess(reply)) return;
        // The delegate is looked up when the reply arrives, so one set while the request was under
        // way receives the answer.
        if (auto delegate = self->delegate()) {
            delegate->getTokenFinished(reply["uptoken"].stringValue(), reply["imgName"].stringValue(),
                                       reply["imgUrl"].stringValue(), type);
        }
    });
}
