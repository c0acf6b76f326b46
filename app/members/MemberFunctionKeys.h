#pragma once
// The navigation-registry keys of the member's functions that the member home
// opens; their features register them. Each reads the current patient from
// MemberInfo.

#include <string_view>

namespace memberkey {
inline constexpr std::string_view kBloodGlucoseMeasure = "BloodGlucoseMeasureVC";
inline constexpr std::string_view kHealthProfile = "HealthProfileVC";
// Takes {"userId": text (absent when unknown), "roleType": 2 for a member's points}.
inline constexpr std::string_view kPoint = "PointVC";
inline constexpr std::string_view kDeviceList = "DeviceListVC";
inline constexpr std::string_view kCouponList = "CouponListVC";
inline constexpr std::string_view kMemberTag = "MemberTagVC";
inline constexpr std::string_view kServiceRecord = "ServiceRecordVC";
// Takes {"type": the history type (1 to 6), "name": the laboratory value's name}.
inline constexpr std::string_view kHealthHistory = "HealthHistoryVC";
}  // namespace memberkey
