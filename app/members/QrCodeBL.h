#pragma once
// The business logic of the QR business card: asks the engine for the image
// address of the user name and hands it on unchanged.

#include "app/core/BaseBL.h"
#include "app/members/QrCodeEngine.h"

#include <memory>
#include <string>

class QrCodeBLDelegate {
public:
    virtual ~QrCodeBLDelegate() = default;
    virtual void getQrImgUrlFinished(const std::string& address) = 0;
};

class QrCodeBL : public BaseBL, public QrCodeEngineDelegate, public std::enable_shared_from_this<QrCodeBL> {
public:
    static std::shared_ptr<QrCodeBL> make() { return std::shared_ptr<QrCodeBL>(new QrCodeBL()); }

    std::shared_ptr<QrCodeBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QrCodeBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void getQrImgUrl(const std::string& userName);
    void getQrImgUrlFinished(const std::string& address) override;

private:
    QrCodeBL() = default;
    std::weak_ptr<QrCodeBLDelegate> delegate_;
};
