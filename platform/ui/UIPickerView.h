#pragma once
// A wheel of rows per component; the user's pick tells the delegate.

#include "platform/ui/UIView.h"

#include <vector>

namespace platform {

class UIPickerView;

class UIPickerViewDataSource {
public:
    virtual ~UIPickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(UIPickerView&) = 0;
    virtual int numberOfRowsInComponent(UIPickerView&, int component) = 0;
};

class UIPickerViewDelegate {
public:
    virtual ~UIPickerViewDelegate() = default;
    virtual std::string titleForRow(UIPickerView&, int /*row*/, int /*component*/) { return ""; }
    virtual void didSelectRow(UIPickerView&, int /*row*/, int /*component*/) {}
    virtual double rowHeightForComponent(UIPickerView&, int) { return 44; }
};

class UIPickerView : public UIView {
public:
    UIPickerView() : UIView(CGRectMake(0, 0, 320, 216)) {}

    std::shared_ptr<UIPickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UIPickerViewDataSource>& source) { dataSource_ = source; }
    std::shared_ptr<UIPickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPickerViewDelegate>& delegate) { delegate_ = delegate; }

    int numberOfComponents() const;
    int numberOfRowsInComponent(int component) const;
    std::string titleForRow(int row, int component) const;
    // Selects without telling the delegate, as code does.
    void selectRow(int row, int component, bool animated = false);
    int selectedRowInComponent(int component) const;
    // Keeps each selection within the new row counts.
    void reloadAllComponents();
    // A user's pick: selects and tells the delegate.
    void pickRow(int row, int component);

    std::string screenKind() const override { return "picker"; }
    // The selected title of each component.
    std::string screenText() const override;
    std::string typeName() const override { return "UIPickerView"; }

private:
    std::weak_ptr<UIPickerViewDataSource> dataSource_;
    std::weak_ptr<UIPickerViewDelegate> delegate_;
    std::vector<int> selected_;
};

}  // namespace platform
