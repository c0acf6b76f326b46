#pragma once
// Verifies ("核销") one of the member's coupons at the till: its number as a
// Code 128 bar code, a photo of the receipt taken with the camera and stored
// as a receipt picture (type 5), the sale's transaction number, and
// "立即核销". After a successful use the button reads "已使用", disabled; the
// screen stays open, and neither its opener nor the record it was handed
// changes (the list shows the coupon used at its next pull-down).
//
// The receipt address counts only once the storage took the picture: a
// failed upload ends the overlay at once with a toast and keeps the receipt
// shown before, if any. The loading overlay covers the screen while the
// token, the upload or the use runs; a refused request ends it with its
// toast, a failed connection leaves it to its own time-out.

#include "app/core/models/CouponModels.h"
#include "app/coupons/CouponBL.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/upload/QiniuBL.h"
#include "app/ui/controls/HMButton.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITextField.h"

#include <memory>
#include <string>

namespace coupons {

class CouponVerificationVC : public BaseViewController,
                             public CouponBLDelegate,
                             public QiniuBLDelegate,
                             public platform::UIImagePickerControllerDelegate {
public:
    static constexpr int kReceiptImageType = 5;

    void viewDidLoad() override;

    // The bar code of the text, width x height points.
    static std::shared_ptr<platform::UIImage> getBarcodeImage(const std::string& text, double width, double height);

    void buttonReceiptClickAction();
    void buttonVerificationClickAction();

    void didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                       const platform::UIImagePickerInfo& info) override;
    void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                          int type) override;
    void uploadFinished(const std::string& key, int type, bool succeeded) override;
    void useCouponFinished(const PublicResponseParams& reply) override;

    std::shared_ptr<platform::UIImageView> imageBg;
    std::shared_ptr<platform::UIImageView> imageBarcode;
    std::shared_ptr<HMButton> buttonReceipt;
    std::shared_ptr<platform::UIImageView> imageReceipt;
    std::shared_ptr<HMButton> buttonSn;
    std::shared_ptr<platform::UITextField> textFieldSn;
    std::shared_ptr<HMButton> buttonVerification;
    std::shared_ptr<platform::UIImagePickerController> imagePicker;
    std::shared_ptr<CouponBL> couponBL;
    std::shared_ptr<QiniuBL> qiniuBL;
    std::shared_ptr<CouponDetailModel> couponDetail;
    // The address of the receipt picture the storage holds; empty until one was stored.
    std::string receiptImgUrl;
    std::shared_ptr<platform::UIImage> photo;
    // Where the receipt pictures are put (the storage's upload client).
    std::shared_ptr<ImageUploadClient> uploadClient = HTTPImageUploadClient::shared();

private:
    void initView();
    void initTopBox();
    void initButtonReceipt();
    void initButtonSn();
    void initButtonVerification();
    std::shared_ptr<HMButton> rowButton(double top, double height, const std::string& title);

    // The address the storage will give the picture being uploaded.
    std::string uploadingImgUrl_;
};

}  // namespace coupons
