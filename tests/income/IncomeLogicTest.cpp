// The ranking logic with answers in any order, a missing one and late answers
// of an earlier listing; the points logic's replies, each to its asker; the
// short ranking's window; the shaped payout method list; the texts of
// amounts, point rows and tasks; the digit fields' rule.

#include "app/income/AddSettlementMethodVC.h"
#include "app/income/IncomeTexts.h"
#include "app/income/PointBL.h"
#include "app/income/RankBL.h"
#include "app/income/RankRows.h"
#include "app/income/RankVC.h"
#include "app/income/SettlementMethodBL.h"
#include "app/income/SettlementVC.h"
#include "tests/income/IncomeAppTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps what the ranking logic hands on, in order of arrival. The kind comes from the callback
// that ran, so a store result given to the staff callback would show as the wrong kind.
class RecordingRankDelegate : public RankBLDelegate {
public:
    struct Call {
        RankKind kind;
        // A copy of the result, because the callback gets it by reference and the tests read it
        // after the callback has returned.
        RankResult dict;
        std::string dateMethod;
    };
    void listStoreRankFinished(const RankResult& dict, const std::string& dateMethod) override {
        calls.push_back({RankKind::Store, dict, dateMethod});
    }
    void listEmployeeRankFinished(const RankResult& dict, const std::string& dateMethod) override {
        calls.push_back({RankKind::Employee, dict, dateMethod});
    }

    std::vector<Call> calls;
};

// Builds a ranking with ids from 1001 and ranks from 1, so stores(3) holds 1001 to 1003. The tests
// pass different counts to tell by size which answer ended up under which key.
ModelList<StoreRankModel> stores(int count) {
    ModelList<StoreRankModel> list;
    for (int i = 1; i <= count; ++i) {
        auto store = std::make_shared<StoreRankModel>();
        store->branchStoreId = std::to_string(1000 + i);
        store->rank = i;
        list.push_back(store);
    }
    return list;
}

// The staff counterpart of stores(): just the ranks are filled in, since the tests look at the
// number of entries, their type and the places passed beside them.
ModelList<EmployeeRankModel> staff(int count) {
    ModelList<EmployeeRankModel> list;
    for (int i = 1; i <= count; ++i) {
        auto employee = std::make_shared<EmployeeRankModel>();
        employee->rank = i;
        list.push_back(employee);
    }
    return list;
}

// On the application's stage, so that the shared engine is made for the
// sandbox's address (engines keep the host they were made with).
class RankBLTest : public incometest::IncomeAppTest {
protected:
    // The base stage is set up first, because RankBL works through the shared engine and that
    // needs the sandbox's address. The delegate is attached before a listing is asked for, so no
    // hand-over can be missed.
    void SetUp() override {
        IncomeAppTest::SetUp();
        delegate = std::make_shared<RecordingRankDelegate>();
        bl = RankBL::make();
        bl->setDelegate(delegate);
    }
    // The listing that receives the answers of the requests just sent.
    std::shared_ptr<RankEngineDelegate> listing() { return RankEngine::sharedInstance()->delegate(); }

    std::shared_ptr<RecordingRankDelegate> delegate;
    std::shared_ptr<RankBL> bl;
};

TEST_F(RankBLTest, AStoreListingIsHandedOnOnceAfterItsLastAnswerInAnyOrder) {
    bl->listStoreRank("week");
    // Taken right after the request, since the next listing puts another object in the engine's
    // place. The tests then play the server by calling this object themselves, in an order of
    // their choosing.
    auto answers = listing();
    answers->listStoreBsUserCountRankFinished(stores(3), 3);
    answers->listStoreNewUserCountRankFinished(stores(5), 1);
    EXPECT_TRUE(delegate->calls.empty());
    // The count is of answers gathered so far for the present listing: two of three here, so
    // nothing has been handed on yet.
    EXPECT_EQ(bl->requestCount(), 2);
    answers->listStoreBpUserCountRankFinished(stores(4), 0);
    ASSERT_EQ(delegate->calls.size(), 1u);
    const auto& call = delegate->calls.front();
    EXPECT_EQ(call.kind, RankKind::Store);
    EXPECT_EQ(call.dateMethod, "week");
    EXPECT_EQ(call.dict.lists.size(), 3u);
    EXPECT_EQ(call.dict.places.at("newUserCountRank"), 1);
    // A place of 0 is passed through as it came and still counts as an answer; a check that took 0
    // for "no answer yet" would hold the listing back.
    EXPECT_EQ(call.dict.places.at("bpUserCountRank"), 0);
    EXPECT_EQ(call.dict.places.at("bsUserCountRank"), 3);
    // The three lists have 5, 4 and 3 entries, so the size 5 shows that the list was filed under
    // its own statistic although it arrived second.
    EXPECT_EQ(std::get<ModelList<StoreRankModel>>(call.dict.lists.at("newUserCount")).size(), 5u);
}

TEST_F(RankBLTest, AStaffListingWaitsForItsFourAnswers) {
    bl->listEmployeeRank("day");
    auto answers = listing();
    answers->listEmployeePointRankFinished(staff(2), 2);
    answers->listEmployeeBsUserCountRankFinished(staff(2), 1);
    answers->listEmployeeNewUserCountRankFinished(staff(2), 1);
    EXPECT_TRUE(delegate->calls.empty());
    // The fourth answer completes the listing. Staff have the points ranking besides the three
    // statistics that stores have, so a limit of three would hand the result on one answer too
    // early.
    answers->listEmployeeBpUserCountRankFinished(staff(2), 2);
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls.front().kind, RankKind::Employee);
    EXPECT_EQ(delegate->calls.front().dict.lists.size(), 4u);
    EXPECT_EQ(delegate->calls.front().dict.places.at("pointRank"), 2);
}

// One of the listing's requests failed (its toast): it never answers, the
// listing hands nothing on, and the same selection asked again is gathered
// anew.
TEST_F(RankBLTest, AListingWithAFailedRequestHandsNothingOnAndMayBeAskedAgain) {
    bl->listStoreRank("month");
    auto failed = listing();
    failed->listStoreNewUserCountRankFinished(stores(2), 1);
    failed->listStoreBsUserCountRankFinished(stores(2), 1);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(bl->requestCount(), 2);

    bl->listStoreRank("month");
    auto again = listing();
    // The same selection asked again gets a receiver of its own. With a shared one, the two
    // answers of the failed listing would count and the first new answer would complete a mixed
    // result.
    ASSERT_NE(again, failed);
    again->listStoreNewUserCountRankFinished(stores(3), 2);
    again->listStoreBpUserCountRankFinished(stores(3), 2);
    EXPECT_TRUE(delegate->calls.empty());
    again->listStoreBsUserCountRankFinished(stores(3), 2);
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls.front().dateMethod, "month");
    EXPECT_EQ(delegate->calls.front().dict.places.at("bsUserCountRank"), 2);
}

TEST_F(RankBLTest, LateAnswersOfAnEarlierListingAreNeverCountedIntoTheNextOne) {
    bl->listStoreRank("month");
    auto earlier = listing();
    earlier->listStoreNewUserCountRankFinished(stores(2), 1);
    bl->listEmployeeRank("month");
    auto current = listing();
    ASSERT_NE(earlier, current);
    // The store answers of the month arrive after the switch.
    earlier->listStoreBpUserCountRankFinished(stores(2), 1);
    earlier->listStoreBsUserCountRankFinished(stores(2), 1);
    // Both late store answers leave the new listing's count at 0. Had they been counted, two staff
    // answers would have been enough to reach four.
    EXPECT_EQ(bl->requestCount(), 0);
    current->listEmployeeNewUserCountRankFinished(staff(3), 3);
    current->listEmployeeBpUserCountRankFinished(staff(3), 3);
    current->listEmployeeBsUserCountRankFinished(staff(3), 3);
    EXPECT_TRUE(delegate->calls.empty()) << "three answers of four, whatever came late";
    current->listEmployeePointRankFinished(staff(3), 2);
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls.front().kind, RankKind::Employee);
    // Stores and staff use the same key "bpUserCount", so the key alone can't show whose list it
    // is; the type held in the variant does.
    EXPECT_TRUE(
        std::holds_alternative<ModelList<EmployeeRankModel>>(delegate->calls.front().dict.lists.at("bpUserCount")));
}

// The staff member's points and a member's points asked for one after the
// other through the one engine: each reply reaches the logic that asked for
// it, so neither screen lists the other owner's points.
class RecordingPointDelegate : public PointBLDelegate {
public:
    // Writes the reply as a short text with its kind and number of entries, so one comparison of
    // strings covers both what arrived and at which logic.
    void listEmployeePointFinished(const ModelList<PointModel>& points, const Page&) override {
        calls.push_back("employee list " + std::to_string(points.size()));
    }
    void listMemberPointFinished(const ModelList<PointModel>& points, const Page&) override {
        calls.push_back("member list " + std::to_string(points.size()));
    }
    void getEmployeeTotalPointFinished(std::int64_t total, std::int64_t canSettle) override {
        calls.push_back("employee total " + std::to_string(total) + " " + std::to_string(canSettle));
    }
    // Leaves the total out of the text: the member test is about which logic gets the reply, not
    // about the figure.
    void getMemberTotalPointFinished(std::int64_t) override { calls.push_back("member total"); }

    std::vector<std::string> calls;
};

class PointBLTest : public incometest::IncomeAppTest {};

TEST_F(PointBLTest, EachReplyReachesTheLogicThatAskedForIt) {
    auto staffDelegate = std::make_shared<RecordingPointDelegate>();
    auto memberDelegate = std::make_shared<RecordingPointDelegate>();
    auto staffPoints = PointBL::make();
    auto memberPoints = PointBL::make();
    staffPoints->setDelegate(staffDelegate);
    memberPoints->setDelegate(memberDelegate);
    staffPoints->listEmployeePoint("10001", 1, 10);
    staffPoints->getEmployeeTotalPoint("10001");
    memberPoints->listMemberPoint("20001", 1, 10);
    memberPoints->getMemberTotalPoint("20001");
    ASSERT_TRUE(waitForReplies());
    // The list and the total are separate requests whose replies may come in either order, hence
    // the unordered match. The staff list holds one page of 10, and the total's text ends with the
    // canSettle value 1.
    EXPECT_THAT(staffDelegate->calls, testing::UnorderedElementsAre("employee list 10", "employee total 120 1"));
    EXPECT_THAT(memberDelegate->calls, testing::UnorderedElementsAre("member list 6", "member total"));
}

// Builds rows whose rank is their index plus one, so the first and last rank of a cut-out tell
// exactly which rows were chosen.
std::vector<RankRow> numberedRows(int count) {
    std::vector<RankRow> rows;
    for (int i = 1; i <= count; ++i) rows.push_back({i, "row" + std::to_string(i), 0, false});
    return rows;
}

TEST(ShortRankingTest, ShowsAtMostFourRowsAroundTheOwnPlaceAndNeverRowsOutsideTheList) {
    struct Case {
        int rows;
        std::int64_t place;
        std::int64_t first;
        std::int64_t last;
    };
    // With ten rows, place 4 gives 3 to 6: one row before the own place and two after it. Place 9
    // would give 8 to 11, so the window moves back to 7 to 10. Places outside the list, such as 0,
    // -2 or 11, give the first four rows, and a list of three is shown whole.
    const Case cases[] = {
        {3, 1, 1, 3},  {3, 4, 1, 3},   {3, 0, 1, 3},    {4, 4, 1, 4},  {4, 11, 1, 4},  {10, 1, 1, 4},  {10, 4, 3, 6},
        {10, 5, 4, 7}, {10, 9, 7, 10}, {10, 10, 7, 10}, {10, 0, 1, 4}, {10, -2, 1, 4}, {10, 11, 1, 4},
    };
    for (const Case& c : cases) {
        auto shown = RankVC::selectShowRankList(numberedRows(c.rows), c.place);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().rank, c.first) << c.rows << " rows, place " << c.place;
        EXPECT_EQ(shown.back().rank, c.last) << c.rows << " rows, place " << c.place;
        // The two ends alone would not notice a row left out or doubled between them; the number
        // of rows does. For 3 to 6 it has to be 4.
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(c.last - c.first + 1));
    }
}

// Makes a payout method whose account follows from its id, so "b" has "accountb". Without an id
// there is no account either, as in a placeholder.
std::shared_ptr<SettlementMethodModel> method(std::optional<std::string> id, std::int64_t type,
                                              std::int64_t inUse = 0) {
    auto model = std::make_shared<SettlementMethodModel>();
    model->id = id;
    model->account = id ? "account" + *id : std::optional<std::string>();
    model->type = type;
    model->isInUse = inUse;
    return model;
}

TEST(SettlementMethodListTest, GroupsByTypeWithPlaceholdersAndDropsOtherTypes) {
    auto empty = SettlementMethodBL::shapeMethodList({});
    ASSERT_EQ(empty.size(), 3u);
    for (std::int64_t type = 1; type <= 3; ++type) {
        // The types run from 1 while the list is indexed from 0, hence type - 1. The order of the
        // placeholders is part of what is checked.
        const auto& placeholder = *empty[static_cast<std::size_t>(type - 1)];
        EXPECT_EQ(placeholder.type, type);
        EXPECT_FALSE(placeholder.id || placeholder.account || placeholder.isInUse);
    }
    // The input has the types 3, 2, 4, 2. Type 1 has no method and gets a placeholder, b and c
    // follow in the order they came in, a of type 3 comes last, and x of type 4 is dropped: four
    // entries.
    auto shaped = SettlementMethodBL::shapeMethodList({method("a", 3), method("b", 2), method("x", 4), method("c", 2)});
    ASSERT_EQ(shaped.size(), 4u);
    EXPECT_FALSE(shaped[0]->id);
    EXPECT_EQ(shaped[0]->type, 1);
    EXPECT_EQ(shaped[1]->id, "b");
    EXPECT_EQ(shaped[2]->id, "c");
    EXPECT_EQ(shaped[3]->id, "a");
}

TEST(SettlementMethodListTest, GetAccountGivesTheAddTextOfTheType) {
    const std::pair<std::optional<std::int64_t>, std::string> cases[] = {
        {1, "添加手机号"}, {2, "增加银行卡"}, {3, "增加支付宝账户"}, {4, ""}, {std::nullopt, ""}};
    // The model holds an account number in each case, yet getAccount() answers with the text for
    // adding a method. An unknown type and a missing one both give an empty text.
    for (const auto& [type, text] : cases) {
        SettlementMethodModel model;
        model.type = type;
        model.account = "6222";
        EXPECT_EQ(model.getAccount(), text);
    }
}

TEST(IncomeTextsTest, AmountsPointFiguresAndProgress) {
    // Whole amounts keep one decimal, so 120 reads "120.0" and 0 reads "0.0", while 35000.5 and
    // 88.8 stay as they are.
    EXPECT_EQ(income::amountText(120), "120.0");
    EXPECT_EQ(income::amountText(0), "0.0");
    EXPECT_EQ(income::amountText(35000.5), "35000.5");
    EXPECT_EQ(income::amountText(88.8), "88.8");
    EXPECT_EQ(income::amountText(1200), "1200.0");

    PointModel gain;
    gain.status = 1;
    gain.point = 20;
    EXPECT_EQ(income::pointFigure(gain), "+20积分");
    PointModel deduction;
    deduction.status = 2;
    deduction.point = 5;
    EXPECT_EQ(income::pointFigure(deduction), "-5积分");
    // Status 1 gives the plus sign; 2 and 0 both give the minus. The sign comes from the status
    // alone, as the point value is positive in all three cases.
    deduction.status = 0;
    EXPECT_EQ(income::pointFigure(deduction), "-5积分");

    MissionModel mission;
    mission.targetNum = 5;
    mission.currentNum = 7;
    // Progress beyond the target is capped: 7 of 5 reads "5/5", while 2 of 5 is shown as it is.
    EXPECT_EQ(income::missionProgress(mission), "5/5");
    mission.currentNum = 2;
    EXPECT_EQ(income::missionProgress(mission), "2/5");
    EXPECT_EQ(SettlementVC::getTypeStr(2), "银行卡");
    // Types without a name of their own, here 0 and 4, fall back to the text that asks for a
    // choice, so the label is not left empty.
    EXPECT_EQ(SettlementVC::getTypeStr(0), "选择提现方式");
    EXPECT_EQ(SettlementVC::getTypeStr(4), "选择提现方式");
}

// The digit fields take one digit at a time while they hold at most 18
// characters (counted as characters, not bytes); a run of digits, as a paste
// brings it, and any other character are refused; deleting is always taken.
TEST(AddMethodInputTest, OneDigitAtATimeUpToNineteenAndDeletingAlways) {
    struct Case {
        std::string held;
        std::string replacement;
        bool accepted;
    };
    const std::string eighteen(18, '1');
    const std::string nineteen(19, '1');
    // Each of these characters takes three bytes in UTF-8, so eighteen of them are 54 bytes. A
    // rule counting bytes would refuse the next digit, which the cases below expect to be
    // accepted.
    std::string eighteenChinese;
    for (int n = 0; n < 18; ++n) eighteenChinese += "一";
    // The limit applies to the text held before the change: with 18 characters one more digit is
    // taken and makes 19, with 19 it is refused. The empty replacement stands for deleting and
    // passes even in a full field.
    const Case cases[] = {
        {"", "7", true},           {"", "a", false},          {"12", "3a", false},      {"12", "345", false},
        {eighteen, "9", true},     {nineteen, "9", false},    {eighteen, "12", false},  {nineteen, "", true},
        {"", "", true},            {"12", " ", false},        {eighteenChinese, "5", true},
        {eighteenChinese + "一", "5", false},
    };
    for (const Case& c : cases) {
        // A fresh field for each case, since the rule reads the text the field holds and one
        // case's text must not reach the next.
        auto field = std::make_shared<platform::UITextField>();
        field->setText(c.held);
        EXPECT_EQ(AddSettlementMethodVC::acceptsDigit(*field, c.replacement), c.accepted)
            << "\"" << c.replacement << "\" after " << c.held.size() << " bytes";
    }
}

}  // namespace
