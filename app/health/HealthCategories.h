#pragma once
// The HealthDetail classes: one table-driven class for the eleven flag
// categories (a table per category gives its keys in display order, their
// texts and its exclusions) and one for LabourLevel.

#include "app/core/models/HealthModels.h"
#include "app/health/HealthDetail.h"

#include <memory>

namespace health {

template <class Item>
class FlagCategory : public HealthDetail {
public:
    explicit FlagCategory(std::shared_ptr<Item> item) : item_(std::move(item)) {}

    // The profile's item this category reads and edits.
    const std::shared_ptr<Item>& item() const { return item_; }

    std::vector<std::string> getKeys() const override;
    bool isChanged() const override { return item_->flag; }
    std::optional<std::int64_t> getValue(const std::string& key) const override;
    std::string getName(const std::string& key) const override;
    void setValue(const std::string& key, std::int64_t value) override;
    std::shared_ptr<HealthDetail> copy() const override;
    FormDictionary toDictionary() const override;
    std::string getSummary() const override;

private:
    std::shared_ptr<Item> item_;
};

extern template class FlagCategory<DrinkSmoke>;
extern template class FlagCategory<Device>;
extern template class FlagCategory<DrugHistory>;
extern template class FlagCategory<Ctd>;
extern template class FlagCategory<Mah>;
extern template class FlagCategory<Dm>;
extern template class FlagCategory<Gdc>;
extern template class FlagCategory<Htn>;
extern template class FlagCategory<Htnc>;
extern template class FlagCategory<Cd>;
extern template class FlagCategory<Abl>;

// One level: "labourLevel1" to "labourLevel4" name the levels 1 to 4; the
// request key is "labourLevel".
class LabourLevelCategory : public HealthDetail {
public:
    explicit LabourLevelCategory(std::shared_ptr<LabourLevel> item) : item_(std::move(item)) {}

    const std::shared_ptr<LabourLevel>& item() const { return item_; }

    std::vector<std::string> getKeys() const override;
    bool isChanged() const override { return item_->flag; }
    std::optional<std::int64_t> getValue(const std::string& key) const override;
    std::string getName(const std::string& key) const override;
    void setValue(const std::string& key, std::int64_t value) override;
    std::shared_ptr<HealthDetail> copy() const override;
    FormDictionary toDictionary() const override;
    std::string getSummary() const override;

private:
    std::shared_ptr<LabourLevel> item_;
};

}  // namespace health
