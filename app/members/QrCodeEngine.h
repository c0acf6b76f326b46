#pragma once
// The REST engine of the staff member's QR business card: a ticket for the
// user name from GET /wechat/loginQrTicket, handed on as the address of the
// QR image on the messaging platform's show-QR-code endpoint (its secure
// host is the setting QR_IMAGE_HOST).

#include "app/core/DelegatingEngine.h"

#include <memory>
#include <string>

class QrCodeEngineDelegate {
public:
    virtual ~QrCodeEngineDelegate() = default;
    virtual void getQrImgUrlFinished(const std::string& address) = 0;
};

class QrCodeEngine : public DelegatingEngine<QrCodeEngineDelegate> {
public:
    using DelegatingEngine::DelegatingEngine;

    static const std::shared_ptr<QrCodeEngine>& sharedInstance();

    // The endpoint's address up to the ticket: "<host>/cgi-bin/showqrcode?ticket=".
    static std::string baseQrImgUrl();

    void getQrImgUrl(const std::string& userName);
};
