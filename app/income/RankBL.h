#pragma once
// The business logic of the rankings. A listing asks for every statistic of
// one kind and period at once (three store statistics, or four staff
// statistics) and hands the gathered result to the delegate when all its own
// answers have come, in whatever order. Each listing gathers only its own
// answers: a new listing replaces the one before, whose late answers are
// dropped, never counted into the new one. A listing one of whose requests
// failed (its toast) never has all its answers and hands nothing on.

#include "app/core/BaseBL.h"
#include "app/income/RankEngine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

using RankList = std::variant<ModelList<StoreRankModel>, ModelList<EmployeeRankModel>>;

// A listing's result: each statistic's list under its list key ("newUserCount",
// "bpUserCount", "bsUserCount", "point") and the own place under the list key
// followed by "Rank".
struct RankResult {
    std::map<std::string, RankList> lists;
    std::map<std::string, std::int64_t> places;
};

// The kind of a ranking, as the rankings screen numbers it.
enum class RankKind : std::int64_t { Store = 1, Employee = 2 };

class RankBLDelegate {
public:
    virtual ~RankBLDelegate() = default;
    virtual void listStoreRankFinished(const RankResult& dict, const std::string& dateMethod) = 0;
    virtual void listEmployeeRankFinished(const RankResult& dict, const std::string& dateMethod) = 0;
};

class RankBL : public BaseBL, public std::enable_shared_from_this<RankBL> {
public:
    static std::shared_ptr<RankBL> make() { return std::shared_ptr<RankBL>(new RankBL()); }

    std::shared_ptr<RankBLDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<RankBLDelegate> delegate) { delegate_ = std::move(delegate); }

    void listStoreRank(const std::string& dateMethod);
    void listEmployeeRank(const std::string& dateMethod);

    // Answers counted by the current listing (0 without one).
    int requestCount() const;

private:
    class Listing;

    RankBL() = default;
    std::shared_ptr<Listing> startListing(RankKind kind, const std::string& dateMethod);
    void listingFinished(const Listing& listing);

    std::weak_ptr<RankBLDelegate> delegate_;
    std::shared_ptr<Listing> listing_;
};
