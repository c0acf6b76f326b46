// The script engine of the call signalling and the call script "Common":
// rule matching, the order of exit, transition, handler and enter around a
// transition, the building checks, and the script as a table of (state,
// event, next state).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/FSM/fsmobject.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

using Manager = fsm::CScriptManager<CallMsg>;
using Table = fsm::CScriptTable<CallMsg>;
using State = fsm::CScriptState<CallMsg>;
using Rule = fsm::CScriptRule<CallMsg>;

// Records what the engine does to it.
class TracingObject : public fsm::CFsmObject<CallMsg> {
public:
    using fsm::CFsmObject<CallMsg>::CFsmObject;
    // GetState() still gives the state being left here: a move from zero to two records "exit 0"
    // before the transition step.
    bool OnExitState(CallMsg&) override {
        steps.push_back("exit " + std::to_string(GetState()));
        return true;
    }
    // By now the object already holds the new state, so the same move records "enter 2". The false
    // returned here does not make Poll false: the first engine test expects true from a Poll that
    // ran through it.
    bool OnEnterState(CallMsg&) override {
        steps.push_back("enter " + std::to_string(GetState()));
        return false;
    }
    // Runs in place of exit, transition and enter when the current state has no rule for the
    // message, so it is then the only step recorded.
    bool OnUnexpectedMessage(CallMsg& message) override {
        steps.push_back("unexpected " + std::to_string(message.GetID()));
        return false;
    }
    // Only the state names are recorded; the two numeric arguments stay unnamed because no test
    // reads them.
    void OnTransition(std::uint64_t, std::uint64_t, const std::string& current, const std::string& next) override {
        steps.push_back("transition " + current + ">" + next);
    }
    std::vector<std::string> steps;
};

// The size bounds the state ids: size 4 takes ids 0 to 3. Each of these three helpers returns a
// unique_ptr, which the + chain hands over to the manager.
std::unique_ptr<Table> table(const char* name, std::int32_t size) { return std::make_unique<Table>(name, 0, 0, size); }
std::unique_ptr<State> state(std::uint64_t id, const char* name) { return std::make_unique<State>(id, name); }
// Without a fourth argument the handler is empty, and such a rule still moves the object to its
// next state.
std::unique_ptr<Rule> rule(std::uint64_t event, std::uint64_t status, std::uint64_t next,
                           fsm::Handler<CallMsg> h = {}) {
    return std::make_unique<Rule>(event, status, next, std::move(h));
}

// The wildcard is the value kAnyStatus alone. A rule made with it takes status 0 as well as
// 175603, while a rule for 603 turns down 486.
TEST(CallScriptEngineTest, RulesMatchTheirStatusOrAny) {
    Rule any(7, fsm::kAnyStatus, 1);
    Rule exact(7, 603, 1);
    Rule allOnes(7, ~0ull, 1);
    EXPECT_TRUE(any.IsMatched(7, 0));
    EXPECT_TRUE(any.IsMatched(7, 175603));
    EXPECT_FALSE(any.IsMatched(8, 0));
    EXPECT_TRUE(exact.IsMatched(7, 603));
    EXPECT_FALSE(exact.IsMatched(7, 486));
    EXPECT_FALSE(allOnes.IsMatched(7, 0)) << "the 64-bit all-ones status is no wildcard";
    EXPECT_TRUE(allOnes.IsMatched(7, ~0ull));
}

// In the + chain a state joins the table added last and a rule joins the state added last, so
// moving a term changes whose rule it is. State zero has two rules for event 1, to states 2 and 3;
// the first added must win, so the object ends in 2 and the handler counts one call. State id 1 is
// left out, which the table allows.
TEST(CallScriptEngineTest, FirstMatchingRuleWinsAndATransitionRunsInOrder) {
    Manager manager;
    int handled = 0;
    manager + table("t", 4) + state(0, "zero") +
        rule(1, fsm::kAnyStatus, 2,
             [&](fsm::CObject<CallMsg>&, CallMsg&) {
                 ++handled;
                 return true;
             }) +
        rule(1, fsm::kAnyStatus, 3) + state(2, "two") + rule(5, fsm::kAnyStatus, 2) + state(3, "three");
    TracingObject object(1, manager.GetStateMachine("t"));
    CallMsg message(1);
    EXPECT_TRUE(object.Poll(message));
    EXPECT_EQ(object.GetState(), 2u);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(object.steps, (std::vector<std::string>{"exit 0", "transition zero>two", "enter 2"}));

    object.steps.clear();
    // Event 5 has a rule in state two that names state two itself. It counts as a real transition,
    // unlike an event without a rule.
    CallMsg same(5);
    object.Poll(same);
    EXPECT_EQ(object.steps, (std::vector<std::string>{"exit 2", "transition two>two", "enter 2"}))
        << "a transition to the same state runs exit and enter again";
    // After two>two both are 2, so comparing the previous and current state cannot tell whether a
    // transition took place.
    EXPECT_EQ(object.GetPrevState(), object.GetState());

    object.steps.clear();
    // State two has no rule for event 9: Poll returns false, nothing is left or entered, and the
    // state stays 2.
    CallMsg unknown(9);
    EXPECT_FALSE(object.Poll(unknown));
    EXPECT_EQ(object.steps, (std::vector<std::string>{"unexpected 9"}));
    EXPECT_EQ(object.GetState(), 2u);
}

// With size 4, id 4 is the first one past the end and 1000000 is far outside, while id 2 is in
// range but was never added. All three must give a null state, so a caller has to check the
// pointer before using it.
TEST(CallScriptEngineTest, TableLookUpsStayInsideTheTable) {
    Manager manager;
    manager + table("t", 4) + state(1, "one");
    const Table* t = manager.GetStateMachine("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetState(4), nullptr) << "the extra entry is never filled";
    EXPECT_EQ(t->GetState(1000000), nullptr);
    EXPECT_EQ(t->GetState(2), nullptr);
    // A missing state has an empty name, so asking for a name needs no null check.
    EXPECT_EQ(t->GetStateName(2), "");
    EXPECT_EQ(t->GetStateName(1), "one");
    EXPECT_EQ(manager.GetStateMachine("other"), nullptr);
    // This rule belongs to no state and is called directly, which shows its own result without
    // Poll around it.
    Rule without(1, fsm::kAnyStatus, 1);
    TracingObject object(1, t);
    CallMsg message(1);
    EXPECT_FALSE(without.OnShift(&object, message)) << "a rule without a handler shifts with false";
}

using CallScriptEngineDeathTest = ::testing::Test;

TEST_F(CallScriptEngineDeathTest, AWrongScriptStopsWithTheCheck) {
    // The threadsafe style runs the test binary anew for each death check instead of going on from
    // a bare fork, so threads in the parent cannot disturb the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is a regular expression matched against the child's error output, hence the
    // escaped brackets. It spells out the failing check's source text, so rewording that check in
    // the engine breaks this test. Here size 1 has room for id 0 only, and the state has id 1.
    EXPECT_DEATH(
        {
            Manager manager;
            manager + table("t", 1) + state(1, "one");
        },
        "pState->GetStateID\\(\\) < \\(uint32_f\\)m_TableSize");
    // A table is looked up by name, so a second "t" in the same manager is refused.
    EXPECT_DEATH(
        {
            Manager manager;
            manager + table("t", 2) + table("t", 2);
        },
        "GetStateMachine\\(pMachine->GetMachineName\\(\\)\\) == NULL");
    // The names differ, but both states claim entry 0; an entry can be filled only once.
    EXPECT_DEATH(
        {
            Manager manager;
            manager + table("t", 2) + state(0, "a") + state(0, "b");
        },
        "m_pStateTable\\[pState->GetStateID\\(\\)\\] == NULL");
    // A rule needs a state before it in the chain, and here the table has none yet.
    EXPECT_DEATH(
        {
            Manager manager;
            manager + table("t", 2) + rule(1, 0, 0);
        },
        "!m_StateList.empty\\(\\)");
    // Id 3 fits size 4, but no state was added there. Adding a rule cannot insist on its target,
    // since rules may name states that come later in the chain, as the first engine test does. So
    // this block also polls an object to reach the check.
    EXPECT_DEATH(
        {
            Manager manager;
            manager + table("t", 4) + state(0, "a") + rule(1, fsm::kAnyStatus, 3);
            TracingObject object(1, manager.GetStateMachine("t"));
            CallMsg message(1);
            object.Poll(message);
        },
        "pNextState");
}

// The whole script, row by row.
struct Row {
    // A row says that this event in this state leads to next. A pair without a row must be
    // unexpected and leave the state alone.
    CallState state;
    CallEvent_MSG event;
    CallState next;
};

// Each (state, event) pair appears once, so the order of the rows does not matter. An outgoing
// call that is answered and then hung up locally runs stIdle, stOutSendInviteWaitCTAlerting,
// stOutRecv180WaitCTAnswer, stVoipTalking, stContinueWaitBye200, stEnd. A change to the script
// needs the same change here.
constexpr Row kScript[] = {
    {stIdle, CallMsg_User_Invite, stOutSendInviteWaitCTAlerting},
    {stIdle, CallMsg_ProtoBuf_Invite, stSend100TryWaitUserAlerting},
    {stSend100TryWaitUserAlerting, CallMsg_User_180Ring, stSend180WaitUserAnswer},
    {stSend100TryWaitUserAlerting, CallMsg_User_Refuse, stSendRefuseWaitACK},
    {stSend100TryWaitUserAlerting, CallMsg_User_BYE, stSendRefuseWaitACK},
    {stSend100TryWaitUserAlerting, CallMsg_ProtoBuf_Cancel, stSendRefuseWaitACK},
    {stSend100TryWaitUserAlerting, CallSessionEvt_InterError, stEnd},
    {stSend180WaitUserAnswer, CallMsg_User_200OK, stSend200WaitACK},
    {stSend180WaitUserAnswer, CallMsg_User_Refuse, stSendRefuseWaitACK},
    {stSend180WaitUserAnswer, CallMsg_User_BYE, stSendRefuseWaitACK},
    {stSend180WaitUserAnswer, CallMsg_ProtoBuf_Cancel, stSendRefuseWaitACK},
    {stSend180WaitUserAnswer, CallSessionTimer_Expired, stEnd},
    {stSend200WaitACK, CallMsg_ProtoBuf_ACK, stVoipTalking},
    {stSend200WaitACK, CallSessionTimer_Expired, stEnd},
    {stSend200WaitACK, CallMsg_Connector_Err, stEnd},
    {stSend200WaitACK, CallSessionEvt_InterError, stEnd},
    {stSendRefuseWaitACK, CallMsg_ProtoBuf_ACK, stEnd},
    {stSendRefuseWaitACK, CallSessionTimer_Expired, stEnd},
    {stSendRefuseWaitACK, CallMsg_Connector_Err, stEnd},
    {stOutSendInviteWaitCTAlerting, CallMsg_ProtoBuf_180Ring, stOutRecv180WaitCTAnswer},
    {stOutSendInviteWaitCTAlerting, CallMsg_ProtoBuf_183Processing, stOutRecv180WaitCTAnswer},
    {stOutSendInviteWaitCTAlerting, CallMsg_User_Cancel, stSendCancelWait200},
    {stOutSendInviteWaitCTAlerting, CallMsg_ProtoBuf_Refuse, stEnd},
    {stOutSendInviteWaitCTAlerting, CallSessionTimer_Expired, stEnd},
    {stOutSendInviteWaitCTAlerting, CallMsg_User_BYE, stSendCancelWait200},
    {stOutSendInviteWaitCTAlerting, CallMsg_Connector_Err, stEnd},
    {stOutSendInviteWaitCTAlerting, CallSessionEvt_InterError, stEnd},
    {stOutRecv180WaitCTAnswer, CallMsg_ProtoBuf_200OK, stVoipTalking},
    {stOutRecv180WaitCTAnswer, CallMsg_User_Cancel, stSendCancelWait200},
    {stOutRecv180WaitCTAnswer, CallMsg_ProtoBuf_Refuse, stEnd},
    {stOutRecv180WaitCTAnswer, CallSessionTimer_Expired, stEnd},
    {stOutRecv180WaitCTAnswer, CallMsg_User_BYE, stSendCancelWait200},
    {stVoipTalking, CallMsg_ProtoBuf_BYE, stEnd},
    {stVoipTalking, CallMsg_User_BYE, stContinueWaitBye200},
    {stVoipTalking, CallSessionEvt_InterError, stEnd},
    {stContinueWaitBye200, CallMsg_ProtoBuf_200OK, stEnd},
    {stContinueWaitBye200, CallSessionTimer_Expired, stEnd},
    {stContinueWaitBye200, CallMsg_Connector_Err, stEnd},
    {stSendCancelWait200, CallMsg_ProtoBuf_200OK, stEnd},
    {stSendCancelWait200, CallSessionTimer_Expired, stEnd},
    {stSendCancelWait200, CallMsg_Connector_Err, stEnd},
    {stUndefine, CallSessionTimer_Expired, stEnd},
    {stEnd, CallSessionEvt_InterError, stEnd},
};

// Only states listed here are polled: a row for a state missing from this list would never be
// tested.
constexpr CallState kStates[] = {stIdle,
                                 stSend100TryWaitUserAlerting,
                                 stSend180WaitUserAnswer,
                                 stSend200WaitACK,
                                 stSendRefuseWaitACK,
                                 stOutSendInviteWaitCTAlerting,
                                 stOutRecv180WaitCTAnswer,
                                 stVoipTalking,
                                 stSendCancelWait200,
                                 stContinueWaitBye200,
                                 stEnd,
                                 stUndefine};

// Polls all 12 states with the 36 codes 0 to 35, 432 pairs, so rules the script has beyond the
// table show up as well as missing ones.
TEST(CallScriptTest, EveryStateAndEventFollowsTheTable) {
    Manager manager;
    LoadCallScript(manager);
    const Table* common = manager.GetStateMachine("Common");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->GetInitState(), 0u);
    EXPECT_EQ(common->GetStateName(stVoipTalking), "stVoipTalking");
    for (CallState from : kStates) {
        for (std::uint64_t event = 0; event <= 35; ++event) {
            // Without a row the object must stay where it was.
            std::uint64_t expected = from;
            bool ruled = false;
            for (const Row& row : kScript) {
                if (row.state == from && row.event == event) {
                    expected = row.next;
                    ruled = true;
                }
            }
            // A new object for each pair starts with empty steps, so steps.front() below is the
            // first thing Poll did.
            TracingObject object(1, common);
            object.SetState(from);
            // The status is not zero, so a script rule tied to another status would not match and
            // its pair would show as unexpected.
            CallMsg message(event, 175603);
            object.Poll(message);
            EXPECT_EQ(object.GetState(), expected) << "state " << from << " event " << event;
            // The state alone is not enough: stEnd with CallSessionEvt_InterError stays in stEnd
            // whether or not the rule exists. The first step tells the two apart, and comparing
            // with !ruled checks both directions.
            EXPECT_EQ(object.steps.front() == "unexpected " + std::to_string(event), !ruled)
                << "state " << from << " event " << event;
        }
    }
}

TEST(CallScriptTest, EventsHaveTheirNames) {
    EXPECT_EQ(callEventName(CallMsg_User_Invite), "CallMsg_User_Invite");
    EXPECT_EQ(callEventName(CallSessionTimer_Expired), "CallSessionTimer_Expired");
    // Codes 14 and 28 lie inside the range but have no name, so they get the fallback text with
    // the code in hex: 28 is 0x1c.
    EXPECT_EQ(callEventName(14), "Msg_Undefined id(0xe)");
    EXPECT_EQ(callEventName(28), "Msg_Undefined id(0x1c)");
    EXPECT_EQ(callEventName(99), "Msg_Undefined id(0x63)");
    std::set<std::string> names;
    // A set drops duplicates, so 36 entries mean that no two codes share a text; the unnamed ones
    // differ by their number.
    for (std::uint64_t code = 0; code <= 35; ++code) names.insert(callEventName(code));
    EXPECT_EQ(names.size(), 36u);
}

TEST(CallMessageTest, CopiesShareTheDescription) {
    CallMsg empty(3, 7);
    EXPECT_TRUE(empty.m_Callid.empty());
    EXPECT_EQ(empty.m_pData, nullptr);
    EXPECT_EQ(empty.m_CallType, 0);
    CallMsg message(CallMsg_ProtoBuf_Invite);
    message.m_Callid = "call-1";
    message.m_pData = std::make_shared<SdpSession>();
    // The weak pointer watches the description without keeping it alive.
    std::weak_ptr<SdpSession> description = message.m_pData;
    {
        // The inner scope destroys the copy before the next check.
        CallMsg copy = message;
        EXPECT_EQ(copy.m_pData, message.m_pData);
        // Assigning through a reference makes this a self-assignment, which must keep the call id.
        const CallMsg& same = copy;
        copy = same;
        EXPECT_EQ(copy.m_Callid, "call-1");
    }
    EXPECT_FALSE(description.expired()) << "destroying a copy leaves the description";
    message.m_pData.reset();
    EXPECT_TRUE(description.expired()) << "the last holder releases it";
}

}  // namespace
