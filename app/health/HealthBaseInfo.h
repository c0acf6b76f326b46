#pragma once
// The seven base items of a health profile (name, sex, birthday, weight,
// height, member card number, emergency contact's telephone) behind one
// interface: the text the profile shows for the item, a copy that is not
// edited, and the item's entry of the save request, which is empty unless
// the item is marked changed.
//
// BaseInfoItem<T> wraps the profile's own item (HealthModels.h) by shared
// reference, so a change through it is a change of the profile.

#include "app/core/models/HealthModels.h"
#include "app/health/HealthForm.h"

#include <memory>
#include <string>

namespace health {

class HealthBaseInfo {
public:
    virtual ~HealthBaseInfo() = default;
    virtual std::shared_ptr<HealthBaseInfo> copy() const = 0;
    virtual FormDictionary toDictionary() const = 0;
    virtual std::string getSummary() const = 0;
};

// Summary and save entry of each base item.
std::string summaryOf(const PatientName& item);
std::string summaryOf(const Sex& item);
std::string summaryOf(const Birthday& item);
std::string summaryOf(const Weight& item);
std::string summaryOf(const Height& item);
std::string summaryOf(const MsCardId& item);
std::string summaryOf(const RelativePhone& item);
FormDictionary entryOf(const PatientName& item);
FormDictionary entryOf(const Sex& item);
FormDictionary entryOf(const Birthday& item);
FormDictionary entryOf(const Weight& item);
FormDictionary entryOf(const Height& item);
FormDictionary entryOf(const MsCardId& item);
FormDictionary entryOf(const RelativePhone& item);

template <class Item>
class BaseInfoItem : public HealthBaseInfo {
public:
    explicit BaseInfoItem(std::shared_ptr<Item> item) : item_(std::move(item)) {}

    const std::shared_ptr<Item>& item() const { return item_; }

    // The same value, not marked changed.
    std::shared_ptr<HealthBaseInfo> copy() const override {
        auto copied = std::make_shared<Item>(*item_);
        copied->changed = false;
        return std::make_shared<BaseInfoItem>(copied);
    }
    FormDictionary toDictionary() const override { return item_->changed ? entryOf(*item_) : FormDictionary{}; }
    std::string getSummary() const override { return summaryOf(*item_); }

private:
    std::shared_ptr<Item> item_;
};

}  // namespace health
