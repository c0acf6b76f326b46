/*
 * Flattens either kind of ranking list into uniform rows, choosing the name and the id to compare
 * by the type the list holds.
 */
#include "app/income/RankRows.h"

namespace {

// Merges several lambdas into one callable, so that std::visit picks by list type; a type without
// a fitting lambda fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

std::vector<RankRow> rankRows(const RankList& list, const UserInfo& user) {
    std::vector<RankRow> rows;
    std::visit(
        Overloaded{[&](const ModelList<StoreRankModel>& stores) {
                       for (const auto& store : stores) {
                           // A missing rank or count becomes 0 and a missing name an empty string,
                           // so an incomplete entry still takes its row.
                           rows.push_back({store->rank.value_or(0), store->branchStoreName.value_or(""),
                                           store->count.value_or(0), store->branchStoreId == user.branchStoreId()});
                       }
                   },
                   [&](const ModelList<EmployeeRankModel>& staff) {
                       for (const auto& employee : staff) {
                           rows.push_back({employee->rank.value_or(0), employee->realName.value_or(""),
                                           employee->count.value_or(0), employee->userId == user.userId()});
                       }
                   }},
        list);
    return rows;
}
