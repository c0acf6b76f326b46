#pragma once
// The staff member's QR business card ("二维码名片"): asks for a ticket of the
// signed-in staff member and shows the QR image of the messaging platform for
// it, with the hint and the staff member's store. The placeholder "QrDefault"
// stays when the ticket request or the image fails.

#include "app/members/QrCodeBL.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIImageView.h"

#include <memory>
#include <string>

class QrCodeVC : public BaseViewController, public QrCodeBLDelegate {
public:
    QrCodeVC();

    void viewDidLoad() override;
    void getQrImgUrlFinished(const std::string& address) override;

    // The store line: main store "·" branch store, or "--" without a main store.
    static std::string storeLine(const UserInfo& userInfo);

    std::shared_ptr<QrCodeBL> qrCodeBL;
    std::shared_ptr<platform::UIImageView> qrImg;
    // The image address last asked for.
    std::string qrImgUrl;

private:
    void initView();
};
