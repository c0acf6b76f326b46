#pragma once
// The head image and the case photos of the health profile screen. The head
// image (menu "拍照" / "从相册选择") and a case photo ("拍照病例", the add
// button) are uploaded at once: a stored head image becomes the member's
// head image address (the bucket's base address, setting IMAGE_BUCKET_URL,
// followed by the stored name); a stored case photo makes the list be
// fetched again. A failed upload ends the overlay at once with a toast and
// keeps what was shown; a refused token request ends it with the refusal's
// toast, a failed connection leaves it to its time-out. It owns the image
// picker, the picked photo and the upload. Main thread.

#include "app/core/models/HealthModels.h"
#include "app/core/models/ModelList.h"
#include "app/screens/upload/QiniuBL.h"
#include "platform/ui/UIImagePickerController.h"

#include <memory>
#include <string>

class HealthProfileBL;
class HealthProfileForm;

class HealthProfilePhotos : public QiniuBLDelegate,
                            public platform::UIImagePickerControllerDelegate,
                            public std::enable_shared_from_this<HealthProfilePhotos> {
public:
    struct Parts {
        std::weak_ptr<platform::UIViewController> screen;
        std::shared_ptr<HealthProfileBL> healthProfileBL;
        std::weak_ptr<HealthProfileForm> form;
    };
    // The setting that holds the bucket's public base address, ending in "/".
    static constexpr const char* kImageBucketSetting = "IMAGE_BUCKET_URL";
    static std::string imageBucketURL();

    void build(Parts parts);
    void takeHeadImg();
    void takeHeadImgFromLibrary();
    void takePhoto();
    // The case photo section opened: its photos are asked for, once.
    void tag3ClickAction();
    void listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs);

    void didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                       const platform::UIImagePickerInfo& info) override;
    void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                          int type) override;
    void uploadFinished(const std::string& key, int type, bool succeeded) override;

private:
    void openPicker(platform::UIImagePickerControllerSourceType source, int tag);
    void reloadForm() const;

    Parts parts_;
    std::shared_ptr<QiniuBL> qiniuBL_;
    std::shared_ptr<platform::UIImagePickerController> imagePicker_;
    std::shared_ptr<platform::UIImage> photo_;
};
