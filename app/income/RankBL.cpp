/*
 * Fans one ranking request out into several engine calls and gathers their replies into one
 * result. Each start creates a Listing that becomes the engine's delegate, files each reply under
 * its key and counts it. At the expected count the Listing reports to its RankBL, which passes the
 * result to its own delegate. `listing_` holds the current Listing and decides whether a finished
 * one still matters.
 */
#include "app/income/RankBL.h"

class RankBL::Listing : public RankEngineDelegate {
public:
    Listing(std::weak_ptr<RankBL> owner, RankKind kind, std::string dateMethod)
        : owner(std::move(owner)), kind(kind), dateMethod(std::move(dateMethod)) {}

    void listStoreNewUserCountRankFinished(const ModelList<StoreRankModel>& list, std::int64_t rank) override {
        answer("newUserCount", list, rank);
    }
    void listStoreBpUserCountRankFinished(const ModelList<StoreRankModel>& list, std::int64_t rank) override {
        answer("bpUserCount", list, rank);
    }
    void listStoreBsUserCountRankFinished(const ModelList<StoreRankModel>& list, std::int64_t rank) override {
        answer("bsUserCount", list, rank);
    }
    void listEmployeeNewUserCountRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) override {
        answer("newUserCount", list, rank);
    }
    void listEmployeeBpUserCountRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) override {
        answer("bpUserCount", list, rank);
    }
    void listEmployeeBsUserCountRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) override {
        answer("bsUserCount", list, rank);
    }
    void listEmployeePointRankFinished(const ModelList<EmployeeRankModel>& list, std::int64_t rank) override {
        answer("point", list, rank);
    }
    // Must equal the number of engine calls made for the kind below. If smaller, the result would
    // go out before the last reply; if larger, not at all.
    int expected() const { return kind == RankKind::Store ? 3 : 4; }

    // Weak, because the RankBL owns its current Listing and a strong pointer back would form a
    // cycle.
    const std::weak_ptr<RankBL> owner;
    const RankKind kind;
    const std::string dateMethod;
    RankResult dict;
    int requestCount = 0;

private:
    void answer(const std::string& key, RankList list, std::int64_t rank) {
        dict.lists[key] = std::move(list);
        dict.places[key + "Rank"] = rank;
        ++requestCount;
        if (requestCount == expected()) {
            if (auto bl = owner.lock()) bl->listingFinished(*this);
        }
    }
};

std::shared_ptr<RankBL::Listing> RankBL::startListing(RankKind kind, const std::string& dateMethod) {
    listing_ = std::make_shared<Listing>(weak_from_this(), kind, dateMethod);
    // Has to come before the requests, since a reply goes to the delegate that was in place when
    // its request was sent.
    RankEngine::sharedInstance()->setDelegate(listing_);
    return listing_;
}

void RankBL::listStoreRank(const std::string& dateMethod) {
    startListing(RankKind::Store, dateMethod);
    const auto& engine = RankEngine::sharedInstance();
    engine->listStoreNewUserCountRank(dateMethod);
    engine->listStoreBpUserCountRank(dateMethod);
    engine->listStoreBsUserCountRank(dateMethod);
}

void RankBL::listEmployeeRank(const std::string& dateMethod) {
    startListing(RankKind::Employee, dateMethod);
    const auto& engine = RankEngine::sharedInstance();
    engine->listEmployeeNewUserCountRank(dateMethod);
    engine->listEmployeeBpUserCountRank(dateMethod);
    engine->listEmployeeBsUserCountRank(dateMethod);
    engine->listEmployeePointRank(dateMethod);
}

int RankBL::requestCount() const { return listing_ ? listing_->requestCount : 0; }

void RankBL::listingFinished(const Listing& listing) {
    // A replaced Listing that still completes is recognised by its address and ignored.
    if (&listing != listing_.get()) return;
    // Keeps the Listing alive through the callback while `listing_` is already clear, so the
    // delegate can start a new listing from inside it without losing `dict`.
    auto finished = listing_;
    listing_.reset();
    auto delegate = this->delegate();
    if (!delegate) return;
    if (finished->kind == RankKind::Store)
        delegate->listStoreRankFinished(finished->dict, finished->dateMethod);
    else
        delegate->listEmployeeRankFinished(finished->dict, finished->dateMethod);
}
