#pragma once
// Models of the members subsystem: home-tab notices, service records by day,
// member tags and the branch store's member list.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/models/ModelList.h"

struct NoticeModel {
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> linkUrl;

    bool operator==(const NoticeModel&) const = default;
};

struct ServiceModel {
    std::optional<std::string> id;
    std::optional<std::string> title;
    std::optional<std::string> titleColor;
    std::optional<std::string> content;
    std::optional<std::string> date;  // the record's "createDate" as sent
    std::optional<int64_t> point;

    bool operator==(const ServiceModel&) const = default;
};

// A member's service records grouped by day.
struct ServicesModel {
    std::vector<std::string> dateList;  // the days with records, in reply order
    std::optional<std::map<std::string, ModelList<ServiceModel>>> servicesDict;
};

struct MemberTagModel {
    std::optional<std::string> name;
    std::optional<std::string> content;
    std::optional<int64_t> selected;  // the tag's selection flag

    bool operator==(const MemberTagModel&) const = default;
};

struct MemberBaseInfoModel {
    std::optional<std::string> userName;
    std::optional<std::string> patientName;

    bool operator==(const MemberBaseInfoModel&) const = default;
};
