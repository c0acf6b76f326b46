/*
 * Relays between the shared QR engine and one weakly held delegate; a reply after the delegate is
 * gone is dropped.
 */
#include "app/members/QrCodeBL.h"

void QrCodeBL::getQrImgUrl(const std::string& userName) {
    const auto& engine = QrCodeEngine::sharedInstance();
    engine->setDelegate(weak_from_this());
    engine->getQrImgUrl(userName);
}

void QrCodeBL::getQrImgUrlFinished(const std::string& address) {
    if (auto delegate = this->delegate()) delegate->getQrImgUrlFinished(address);
}
