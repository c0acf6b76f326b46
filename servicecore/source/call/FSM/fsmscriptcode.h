#pragma once
// The script engine of the call signalling: a script is a set of named
// machines (tables), a table holds states by id, a state holds rules, and a
// rule says: on this event, with a status that matches, go to that state.
// The engine knows nothing of calls; it is generic over the message type.
//
// A script is written as one chain, each rule landing in the state added
// just before it:
//     manager + table + state + rule + rule + state + rule ...
// Building checks guard the consistency of the script only: a wrong script
// stops the program with the check's text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fsm {

// Matches every status: the 32-bit all-ones value, kept in 64 bits.
inline constexpr std::uint64_t kAnyStatus = 0xFFFFFFFFu;

[[noreturn]] void assertionFailed(const char* text, const char* file, int line);
#define FSM_ASSERT(condition, text) ((condition) ? void(0) : ::fsm::assertionFailed(text, __FILE__, __LINE__))

// Base of every message: an event id and a status that qualifies it.
class CMessage {
public:
    CMessage(std::uint64_t eventId, std::uint64_t status) : m_EventID(eventId), m_Status(status) {}
    virtual ~CMessage() = default;
    CMessage(const CMessage&) = default;
    CMessage& operator=(const CMessage&) = default;

    std::uint64_t GetID() const { return m_EventID; }
    void SetID(std::uint64_t eventId) { m_EventID = eventId; }
    std::uint64_t GetStatus() const { return m_Status; }
    void SetStatus(std::uint64_t status) { m_Status = status; }

private:
    std::uint64_t m_EventID;
    std::uint64_t m_Status;
};

template <typename M>
class CObject;

// An operation run on the object with the message; may be absent.
template <typename M>
using Handler = std::function<bool(CObject<M>& object, M& message)>;

template <typename M>
class CScriptRule {
public:
    CScriptRule(std::uint64_t eventId, std::uint64_t status, std::uint64_t nextState, Handler<M> handler = {})
        : m_EventID(eventId),
          m_Status(status),
          m_StatusMin(status),
          m_StatusMax(status),
          m_Handler(std::move(handler)),
          m_NextState(nextState) {}

    bool IsMatched(std::uint64_t eventId, std::uint64_t status) const {
        if (eventId != m_EventID) return false;
        return m_Status == kAnyStatus || status == m_Status || (m_StatusMin <= status && status <= m_StatusMax);
    }
    std::uint64_t GetNextState() const { return m_NextState; }
    bool OnShift(CObject<M>* object, M& message) const {
        FSM_ASSERT(object, "object");
        return m_Handler ? m_Handler(*object, message) : false;
    }

private:
    std::uint64_t m_EventID;
    std::uint64_t m_Status;
    std::uint64_t m_StatusMin;
    std::uint64_t m_StatusMax;
    Handler<M> m_Handler;
    std::uint64_t m_NextState;
};

template <typename M>
class CScriptState {
public:
    // The two handlers are kept and never run: enter and exit behaviour
    // belongs to the object's own operations, not to the state.
    CScriptState(std::uint64_t stateId, std::string name, Handler<M> firstHandler = {}, Handler<M> secondHandler = {})
        : m_StateID(stateId),
          m_StateName(std::move(name)),
          m_FirstHandler(std::move(firstHandler)),
          m_SecondHandler(std::move(secondHandler)) {}

    void AddRule(std::unique_ptr<CScriptRule<M>> rule) {
        FSM_ASSERT(rule, "pRule");
        m_RuleList.push_back(std::move(rule));
    }
    // The first rule that matches, or null.
    const CScriptRule<M>* GetRule(std::uint64_t eventId, std::uint64_t status) const {
        for (const auto& rule : m_RuleList) {
            if (rule->IsMatched(eventId, status)) return rule.get();
        }
        return nullptr;
    }
    std::uint64_t GetStateID() const { return m_StateID; }
    const std::string& GetStateName() const { return m_StateName; }

private:
    std::uint64_t m_StateID;
    std::string m_StateName;
    Handler<M> m_FirstHandler;
    Handler<M> m_SecondHandler;
    std::vector<std::unique_ptr<CScriptRule<M>>> m_RuleList;
};

template <typename M>
class CScriptTable {
public:
    // State ids run from 0 to size - 1. The second state number is kept and
    // never read.
    CScriptTable(std::string name, std::uint64_t initState, std::uint64_t secondState, std::int32_t size)
        : m_MachineName(std::move(name)), m_InitState(initState), m_SecondState(secondState), m_TableSize(size) {
        FSM_ASSERT(size > 0, "size > 0");
        m_pStateTable.assign(static_cast<std::size_t>(size) + 1, nullptr);
    }

    std::uint64_t AddState(std::unique_ptr<CScriptState<M>> state) {
        FSM_ASSERT(state, "pState");
        const std::uint64_t id = state->GetStateID();
        FSM_ASSERT(id < static_cast<std::uint64_t>(m_TableSize), "pState->GetStateID() < (uint32_f)m_TableSize");
        FSM_ASSERT(m_pStateTable[id] == nullptr, "m_pStateTable[pState->GetStateID()] == NULL");
        m_pStateTable[id] = state.get();
        m_StateList.push_back(std::move(state));
        return id;
    }
    // Adds the rule to the state added last.
    void AddRule(std::unique_ptr<CScriptRule<M>> rule) {
        FSM_ASSERT(!m_StateList.empty(), "!m_StateList.empty()");
        m_StateList.back()->AddRule(std::move(rule));
    }

    // Null for an id above the size or without a state.
    const CScriptState<M>* GetState(std::uint64_t stateId) const {
        if (stateId > static_cast<std::uint64_t>(m_TableSize)) return nullptr;
        return m_pStateTable[stateId];
    }
    std::string GetStateName(std::uint64_t stateId) const {
        const CScriptState<M>* state = GetState(stateId);
        return state ? state->GetStateName() : std::string();
    }
    std::uint64_t GetInitState() const { return m_InitState; }
    const std::string& GetMachineName() const { return m_MachineName; }

private:
    std::string m_MachineName;
    std::uint64_t m_InitState;
    std::uint64_t m_SecondState;
    std::int32_t m_TableSize;
    std::vector<const CScriptState<M>*> m_pStateTable;  // size + 1 entries
    std::vector<std::unique_ptr<CScriptState<M>>> m_StateList;
};

template <typename M>
class CScriptManager {
public:
    void AddMachine(std::unique_ptr<CScriptTable<M>> table) {
        FSM_ASSERT(table, "pMachine");
        FSM_ASSERT(GetStateMachine(table->GetMachineName()) == nullptr,
                   "GetStateMachine(pMachine->GetMachineName()) == NULL");
        m_MachineList.push_back(std::move(table));
    }
    // To the table added last.
    void AddState(std::unique_ptr<CScriptState<M>> state) {
        FSM_ASSERT(!m_MachineList.empty(), "!m_MachineList.empty()");
        m_MachineList.back()->AddState(std::move(state));
    }
    void AddRule(std::unique_ptr<CScriptRule<M>> rule) {
        FSM_ASSERT(!m_MachineList.empty(), "!m_MachineList.empty()");
        m_MachineList.back()->AddRule(std::move(rule));
    }
    const CScriptTable<M>* GetStateMachine(const std::string& name) const {
        for (const auto& table : m_MachineList) {
            if (table->GetMachineName() == name) return table.get();
        }
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<CScriptTable<M>>> m_MachineList;
};

template <typename M>
CScriptManager<M>& operator+(CScriptManager<M>& manager, std::unique_ptr<CScriptTable<M>> table) {
    FSM_ASSERT(table, "pMachine");
    manager.AddMachine(std::move(table));
    return manager;
}

template <typename M>
CScriptManager<M>& operator+(CScriptManager<M>& manager, std::unique_ptr<CScriptState<M>> state) {
    FSM_ASSERT(state, "pState");
    manager.AddState(std::move(state));
    return manager;
}

template <typename M>
CScriptManager<M>& operator+(CScriptManager<M>& manager, std::unique_ptr<CScriptRule<M>> rule) {
    FSM_ASSERT(rule, "pRule");
    manager.AddRule(std::move(rule));
    return manager;
}

}  // namespace fsm
