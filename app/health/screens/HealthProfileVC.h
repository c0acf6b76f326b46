#pragma once
// "健康档案": the current member's health profile as a tree of six sections
// that open and close. Sex, height, weight and birth date are changed in
// place; the text fields, the twelve categories and the laboratory
// histories open their editors; "我的用药信息" opens the medication list.
// Edits change only the loaded profile and the row's text; leaving saves
// every change at once. The screen puts together the parts that do the
// work, each owning its state:
//   HealthProfileForm           the profile, its tree, the rows and the table
//   HealthProfileStore          loading the profile and saving it on leaving
//   HealthProfileMenus          the head image and sex menus
//   HealthProfilePickers        the height and weight wheel, the birth date picker
//   HealthProfilePhotos         the head image and case photo uploads
//   HealthProfileEditorScreens  the editor screens and what they hand back
// The screen is the delegate of the requests and of the editor screens and
// hands each answer to its part. Everything runs on the main thread.

#include "app/health/HealthProfileBL.h"
#include "app/health/screens/HealthBaseInfoEditVC.h"
#include "app/health/screens/HealthClassDetailVC.h"
#include "app/health/screens/HealthHistoryVC.h"
#include "app/health/screens/NodeData.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIDatePicker.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UIToolbar.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class HealthProfileEditorScreens;
class HealthProfileForm;
class HealthProfileMenus;
class HealthProfilePhotos;
class HealthProfilePickers;
class HealthProfileStore;

class HealthProfileVC : public BaseViewController,
                        public HealthProfileBLDelegate,
                        public HealthBaseInfoEditDelegate,
                        public HealthClassDetailChangeDelegate,
                        public HealthHistoryChangeDelegate {
    // The parts (made with the screen, their views as the view loads).
    const std::shared_ptr<HealthProfileForm> form_;
    const std::shared_ptr<HealthProfileStore> store_;
    const std::shared_ptr<HealthProfileMenus> menus_;
    const std::shared_ptr<HealthProfilePickers> pickers_;
    const std::shared_ptr<HealthProfilePhotos> photos_;
    const std::shared_ptr<HealthProfileEditorScreens> editorScreens_;

public:
    HealthProfileVC();
    ~HealthProfileVC() override;

    void viewDidLoad() override;
    // Leaves at once without a loaded profile or without changes; otherwise
    // saves and leaves when the save was taken.
    void back() override;

    // Answers.
    void getHealthProfileFinished(const std::shared_ptr<HealthProfileModel>& profile) override;
    void updateHealthProfileFinished(const PublicResponseParams& reply) override;
    void listCaseImgModelFinished(const ModelList<CaseImgModel>& caseImgs) override;
    void requestFailed(const ReplyFailure& failure) override;
    void HealthBaseInfoDidEdit(HealthBaseInfoEditVC& editor, const std::string& value,
                               const std::string& tagStr) override;
    void healthClassDetailDidChange(HealthClassDetailVC& editor,
                                    const std::shared_ptr<health::HealthDetail>& healthDetail,
                                    const std::string& tagStr) override;
    void healthHistoryDidChange(HealthHistoryVC& screen, std::int64_t type, double value) override;

    // A row's height, as the table asks for it.
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath);
    // Whether a save is on its way.
    bool isSaving() const;
    // The pickers' views, made on first use.
    const std::shared_ptr<platform::UIButton>& pickerBg();
    const std::shared_ptr<platform::UIToolbar>& toolBar();
    const std::shared_ptr<platform::UIPickerView>& pickerView();
    const std::shared_ptr<platform::UIDatePicker>& datePicker();

    std::shared_ptr<HealthProfileBL> healthProfileBL;

    // The form's state, under the names the screen's callers know.
    const std::shared_ptr<HealthProfileModel>& healthProfile;
    const std::vector<std::shared_ptr<NodeData>>& dataDisplayArray;
    const ModelList<CaseImgModel>& caseImgArray;
    const std::shared_ptr<platform::UITableView>& tableView;

private:
    // A row was tapped: its section's photos, a menu, a picker or an editor screen.
    void rowTapped(const NodeData& node, const std::string& tag, bool expanded);
};
