/*
 * Asks the server for a ticket and turns it into an image address; the image itself is not loaded
 * here.
 */
#include "app/members/QrCodeEngine.h"

#include "app/core/BuildSettings.h"

const std::shared_ptr<QrCodeEngine>& QrCodeEngine::sharedInstance() {
    static const std::shared_ptr<QrCodeEngine> instance = std::make_shared<QrCodeEngine>(HOST_NAME());
    return instance;
}

std::string QrCodeEngine::baseQrImgUrl() { return QR_IMAGE_HOST() + "/cgi-bin/showqrcode?ticket="; }

void QrCodeEngine::getQrImgUrl(const std::string& userName) {
    // A reply whose ticket is "T1" is handed on as the base address ending in "ticket=T1".
    send(
        {.path = "/wechat/loginQrTicket", .parameters = {{"userName", userName}}},
        [](const JsonValue& reply) { return baseQrImgUrl() + reply["ticket"].stringValue(); },
        &QrCodeEngineDelegate::getQrImgUrlFinished);
}
