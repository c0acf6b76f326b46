#pragma once
// Models of points, missions, income, payout methods and rankings.

#include <cstdint>
#include <optional>
#include <string>

struct PointModel {
    std::string userId;
    std::string content;
    std::string createDate;
    int64_t status = 0;
    int64_t point = 0;
    int64_t type = 0;

    bool operator==(const PointModel&) const = default;
};

struct MissionModel {
    std::optional<int64_t> point;
    std::optional<int64_t> targetNum;
    std::optional<int64_t> currentNum;
    std::optional<std::string> content;

    bool operator==(const MissionModel&) const = default;
};

struct SettlementModel {
    std::optional<double> incomeTotal;
    std::optional<double> incomePending;
    std::optional<std::string> account;
    std::optional<int64_t> type;

    bool operator==(const SettlementModel&) const = default;
};

struct SettlementMethodModel {
    std::optional<std::string> id;
    std::optional<std::string> account;
    std::optional<int64_t> type;  // 1 phone top-up, 2 bank card, 3 Alipay
    std::optional<int64_t> isInUse;

    // The text of the row that adds a method of this record's type
    // ("添加手机号", "增加银行卡", "增加支付宝账户"); empty for any other type
    // or none. It does not look at the account.
    std::string getAccount() const;

    bool operator==(const SettlementMethodModel&) const = default;
};

struct StoreRankModel {
    std::optional<std::string> branchStoreId;
    std::optional<std::string> branchStoreName;
    std::optional<int64_t> count;  // the ranked count
    std::optional<int64_t> rank;   // the place in the ranking, from 1

    bool operator==(const StoreRankModel&) const = default;
};

struct EmployeeRankModel {
    std::optional<std::string> userId;
    std::optional<std::string> realName;
    std::optional<int64_t> count;
    std::optional<int64_t> rank;

    bool operator==(const EmployeeRankModel&) const = default;
};
