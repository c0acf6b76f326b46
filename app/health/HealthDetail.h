#pragma once
// The twelve health categories of a profile behind one interface, through
// which the category editor and the profile read, edit, show and save an
// item without knowing its class.
//
// A flag category (every one but LabourLevel) holds a never flag and its
// condition flags; setValue applies the category's rules: the never key with
// 1 clears every condition and cannot be cleared itself; a condition set to
// 1 clears the flags it excludes (Dm, Htn, Cd); then the never flag becomes 1
// when every condition holds 0 and 0 when any holds 1. Any setValue marks
// the item changed. LabourLevel holds one level 1 to 4, set by the key of the
// level with 1 and marked changed only when the level moves.
//
// The items wrap the profile's own item (HealthModels.h) by shared
// reference; copy() makes a new, unchanged item.

#include "app/health/HealthForm.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace health {

class HealthDetail {
public:
    virtual ~HealthDetail() = default;
    // The keys in display order, the never key last.
    virtual std::vector<std::string> getKeys() const = 0;
    virtual bool isChanged() const = 0;
    // No value for a key the category does not have (LabourLevel: 0).
    virtual std::optional<std::int64_t> getValue(const std::string& key) const = 0;
    // The key's text; empty for a key the category does not have.
    virtual std::string getName(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, std::int64_t value) = 0;
    virtual std::shared_ptr<HealthDetail> copy() const = 0;
    // Empty unless changed; then every flag that holds a value.
    virtual FormDictionary toDictionary() const = 0;
    // The texts of the keys at 1 joined with "，", or "无".
    virtual std::string getSummary() const = 0;
};

}  // namespace health
