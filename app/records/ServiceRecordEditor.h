#pragma once
// The service record editor: the card over the screen that adds a record at
// a chosen time ("时间：" opens the date picker) or changes a record's text,
// with "取消" and "确定". "确定" takes the card away before anything else; a
// change then takes the text into the record at once and sends it, empty or
// not; a new record with an empty text only says "请输入服务内容", otherwise
// it is sent. After the server accepted either, the month is asked again; a
// failed save or change leaves the card closed. It owns the card's views and
// the record being changed. Main thread.

#include "app/core/models/MemberModels.h"
#include "app/ui/controls/HMButton.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/ui/UITextView.h"

#include <memory>
#include <string>

class ServiceDatePicker;
class ServiceRecordMonth;
namespace records {
class ServiceRecordBL;
}  // namespace records

class ServiceRecordEditor : public std::enable_shared_from_this<ServiceRecordEditor> {
public:
    // What the editor sends with and takes the picked day from.
    struct Parts {
        std::shared_ptr<records::ServiceRecordBL> serviceRecordBL;
        std::weak_ptr<ServiceRecordMonth> month;
    };
    static std::shared_ptr<ServiceRecordEditor> make();

    // Makes the card's views; the card lies over the screen's view.
    void build(const std::shared_ptr<platform::UIView>& screenView, Parts parts);
    // A new record timed now (the bar item "添加").
    void showServiceEditView();
    // A new record on the picked day or now (the add row, no record), or a record's text.
    void showServiceEditView(const std::shared_ptr<ServiceModel>& record);
    void buttonCancelClickAction();
    void buttonConfirmClickAction();
    void labelDateClickAction();

    void saveServiceModelFinished();
    void updateServiceModelFinished();

    // Whether the card is on screen.
    bool isEditing() const { return serviceEditWrapper_ && serviceEditWrapper_->superview(); }
    const std::shared_ptr<ServiceDatePicker>& datePicker() const { return picker_; }
    const std::shared_ptr<HMLabel>& labelTitle() const { return labelTitle_; }
    const std::shared_ptr<HMLabel>& labelDate() const { return labelDate_; }
    const std::shared_ptr<platform::UITextView>& textViewContent() const { return textViewContent_; }
    const std::shared_ptr<HMButton>& buttonCancel() const { return buttonCancel_; }
    const std::shared_ptr<HMButton>& buttonConfirm() const { return buttonConfirm_; }
    // The record whose text the card changes; none for a new record.
    const std::shared_ptr<ServiceModel>& selectedServiceModel() const { return selectedServiceModel_; }

private:
    ServiceRecordEditor();
    void makeLabelDate();
    void makeTextViewContent();
    std::shared_ptr<HMButton> makeButton(const std::string& title, void (ServiceRecordEditor::*action)());
    void showNewRecord(const std::string& dateTime);
    void showRecord(const ServiceModel& record);
    void initServiceEditView();
    void layOutCard();
    void closeServiceEditView();
    void setDateText(const std::string& dateTime);
    void saveNewRecord(const std::string& text);
    // The month is asked again after a save or change.
    void reloadMonth() const;

    Parts parts_;
    std::weak_ptr<platform::UIView> screenView_;
    const std::shared_ptr<ServiceDatePicker> picker_;
    std::shared_ptr<ServiceModel> selectedServiceModel_;
    std::shared_ptr<platform::UIView> serviceEditWrapper_;
    std::shared_ptr<platform::UIView> box_;
    std::shared_ptr<HMLabel> labelTitle_;
    std::shared_ptr<HMLabel> labelDate_;
    std::shared_ptr<platform::UITextView> textViewContent_;
    std::shared_ptr<HMButton> buttonConfirm_;
    std::shared_ptr<HMButton> buttonCancel_;
};
