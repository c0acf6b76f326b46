#pragma once
// "健康档案": the current member's health profile as a tree of six sections
// that open and close (HealthProfileTree.h). Sex, height, weight and birth
// date are changed in place (menus, a wheel, a date picker); the text fields,
// the twelve categories and the laboratory histories open their editors; "我
// 的用药信息" opens the medication list through the navigation registry.
// Edits change only the loaded profile and the row's text; leaving sends
// every changed item in one save and pops once the server took it. One save
// runs at a time, under the loading overlay, back ignored meanwhile; a
// refused or failed save offers to try again or to leave without saving.
// History values are stored by the history screen, never by the save.
//
// The head image (menu "拍照" / "从相册选择") and the case photos ("拍照
// 病例", the add button) are uploaded at once: a stored head image becomes
// the member's head image address (the bucket's base address, setting
// IMAGE_BUCKET_URL, followed by the stored name); a stored case photo makes
// the list be fetched again. A refused token request or a failed upload
// ends the overlay at once with a toast and keeps what was shown.

#include "app/health/HealthProfileBL.h"
#include "app/health/screens/HealthBaseInfoEditVC.h"
#include "app/health/screens/HealthClassDetailVC.h"
#include "app/health/screens/HealthHistoryVC.h"
#include "app/health/screens/HealthProfileCells.h"
#include "app/health/screens/HealthProfileTree.h"
#include "app/screens/BaseViewController.h"
#include "app/screens/upload/QiniuBL.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIToolbar.h"

#include <memory>
#include <string>

class HealthProfileVC : public BaseViewController,
                        public HealthProfileNodes,
                        public HealthProfileBLDelegate,
                        public QiniuBLDelegate,
                        public HealthBaseInfoEditDelegate,
                        public HealthClassDetailChangeDelegate,
                        public HealthHistoryChangeDelegate,
                        public platform::UITableViewDataSource,
                        public platform::UITableViewDelegate,
                        public platform::UIPickerViewDataSource,
                        public platform::UIPickerViewDelegate,
                        public platform::UIImagePickerControllerDelegate {
public:
    // The setting that holds the bucket's public base address, ending in "/".
    static constexpr const char* kImageBucketSetting = "IMAGE_BUCKET_URL";
    static std::string imageBucketURL();

    void viewDidLoad() override;
    // Leaves at once without a loaded profile or without changes; otherwise
    // saves and leaves when the save was taken.
    void back() override;
    void loadData();

    // Display list and selection.
    void reloadDataForDisplayArray();
    void reloadDataForDisplayArrayChangeAt(int row);
    void tag3ClickAction();
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

    // In-place editors.
    void nodeBaseHeadImgClickAction();
    void nodeBaseGenderClickAction();
    void nodeBaseHeightClickAction();
    void nodeBaseWeightClickAction();
    void pickerViewFinishedAction();
    void hiddenPickerView();
    void nodeBaseAgeClickAction();
    void ageDatePickerFinishedAction();
    void ageDatePickerCancelAction();
    void hiddenDatePicker();
    int numberOfComponentsInPickerView(platform::UIPickerView& picker) override;
    int numberOfRowsInComponent(platform::UIPickerView& picker, int component) override;
    std::string titleForRow(platform::UIPickerView& picker, int row, int component) override;

    // Sub-editor screens.
    void toHealthBaseInfoEditVC(const NodeData& node);
    void toHealthClassDetailVC(const NodeData& node);
    void toHealthHistoryVC(const NodeData& node);
    void toMemberDrugListVC();

    // Photos.
    void takeHeadImg();
    void takeHeadImgFromLibrary();
    void takePhoto();
    void didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                       const platform::UIImagePickerInfo& info) override;

    // Answers.
    void getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) override;
    void updateHealthProfileFinished(const PublicResponseParams& reply) override;
    void listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) override;
    void requestFailed(const ReplyFailure& failure) override;
    void getTokenFinished(const std::string& token, const std::string& imgName, const std::string& imgUrl,
                          int type) override;
    void uploadFinished(const std::string& key, int type, bool succeeded) override;
    void HealthBaseInfoDidEdit(HealthBaseInfoEditVC& editor, const std::string& value,
                               const std::string& tagStr) override;
    void healthClassDetailDidChange(HealthClassDetailVC& editor,
                                    const std::shared_ptr<health::HealthDetail>& healthDetail,
                                    const std::string& tagStr) override;
    void healthHistoryDidChange(HealthHistoryVC& screen, std::int64_t type, double value) override;

    // Whether a save is on its way.
    bool isSaving() const { return saving_; }

    // The editor views, made on first use.
    const std::shared_ptr<platform::UIButton>& pickerBg();
    const std::shared_ptr<platform::UIToolbar>& toolBar();
    const std::shared_ptr<platform::UIPickerView>& pickerView();
    const std::shared_ptr<platform::UIDatePicker>& datePicker();

    const std::string mmol = "mmol/L";
    std::vector<std::shared_ptr<NodeData>> dataDisplayArray;
    ModelList<CaseImgModel> caseImgArray;
    std::shared_ptr<platform::UITableView> tableView;
    std::shared_ptr<platform::UIImagePickerController> imagePicker;
    std::shared_ptr<HealthProfileModel> healthProfile;
    std::shared_ptr<HealthProfileBL> healthProfileBL;
    std::shared_ptr<QiniuBL> qiniuBL;
    std::shared_ptr<platform::UIImage> photo;
    std::shared_ptr<platform::UIAlertController> genderMenu;

private:
    void initView();
    void cellProcess(CellHeanthProfile& cell, const NodeData& node);
    void openPicker(platform::UIImagePickerControllerSourceType source, int tag);
    void chooseSex(std::int64_t sex);
    void openWheel(int tag);
    // The dimming layer and the toolbar of an open picker, with its actions.
    void showPickerBar(const std::string& title, void (HealthProfileVC::*cancel)(), void (HealthProfileVC::*done)());
    void slideIn(const std::shared_ptr<platform::UIView>& picker);
    void slideOut(const std::shared_ptr<platform::UIView>& picker);
    void presentMenu(const std::vector<std::shared_ptr<platform::UIAlertAction>>& actions);
    // "保存失败" with the message: leave without saving, or try again (or stay, editing).
    void showSaveFailed(const char* message, bool canRetry);
    std::optional<std::string> currentPatientId() const;

    std::shared_ptr<platform::UIButton> pickerBg_;
    std::shared_ptr<platform::UIToolbar> toolBar_;
    std::shared_ptr<platform::UIPickerView> pickerView_;
    std::shared_ptr<platform::UIDatePicker> datePicker_;
    bool saving_ = false;
};
