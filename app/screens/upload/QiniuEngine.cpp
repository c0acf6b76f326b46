/*
 * Requests an upload token and passes three strings of the reply to the delegate. The type is
 * captured from the request and not read from the reply, so it comes back unchanged.
 */
#include "app/screens/upload/QiniuEngine.h"

const std::shared_ptr<QiniuEngine>& QiniuEngine::sharedInstance() {
    static const std::shared_ptr<QiniuEngine> instance = std::make_shared<QiniuEngine>(HOST_NAME());
    return instance;
}

void QiniuEngine::getToken(const std::string& patientId, int type) {
    send({.path = "/images/qiniu/upToken", .parameters = {{"patientId", patientId}, {"type", std::to_string(type)}}},
         wholeReply, [type](QiniuEngineDelegate& delegate, const JsonValue& reply) {
             delegate.getTokenFinished(reply["uptoken"].stringValue(), reply["imgName"].stringValue(),
                                       reply["imgUrl"].stringValue(), type);
         });
}
