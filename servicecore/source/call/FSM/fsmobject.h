#pragma once
// The objects of the script engine: an object has a number, a state object
// runs on one table of a script. Poll evaluates one message: the first rule
// of the current state that matches decides the next state, and the object's
// own exit and enter operations do the work around the transition.

#include <cstdint>
#include <string>

#include "servicecore/source/call/FSM/fsmscriptcode.h"

namespace fsm {

template <typename M>
class CObject {
public:
    explicit CObject(std::uint64_t objectId) : m_ObjectID(objectId) {}
    virtual ~CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    virtual bool Poll(M&) { return true; }

    std::uint64_t m_ObjectID;
};

template <typename M>
class CFsmObject : public CObject<M> {
public:
    // Starts in the table's initial state; that state's enter operation does
    // not run.
    CFsmObject(std::uint64_t objectId, const CScriptTable<M>* table) : CObject<M>(objectId), m_pStateMachine(table) {
        FSM_ASSERT(m_pStateMachine, "m_pStateMachine");
        m_CurState = m_PrevState = m_pStateMachine->GetInitState();
    }

    bool Poll(M& message) override {
        FSM_ASSERT(m_pStateMachine, "m_pStateMachine");
        const CScriptState<M>* pCurState = m_pStateMachine->GetState(m_CurState);
        FSM_ASSERT(pCurState, "pCurState");
        const CScriptRule<M>* rule = pCurState->GetRule(message.GetID(), message.GetStatus());
        if (!rule) return OnUnexpectedMessage(message);
        const CScriptState<M>* pNextState = m_pStateMachine->GetState(rule->GetNextState());
        FSM_ASSERT(pNextState, "pNextState");
        OnExitState(message);
        OnTransition(message.GetID(), message.GetStatus(), pCurState->GetStateName(), pNextState->GetStateName());
        rule->OnShift(this, message);
        m_PrevState = m_CurState;
        m_CurState = pNextState->GetStateID();
        OnEnterState(message);
        return true;
    }

    virtual bool OnUnexpectedMessage(M&) { return true; }
    virtual bool OnExitState(M&) { return false; }
    virtual bool OnEnterState(M&) { return false; }
    virtual void OnTransition(std::uint64_t /*eventId*/, std::uint64_t /*status*/, const std::string& /*current*/,
                              const std::string& /*next*/) {}

    std::uint64_t GetState() const { return m_CurState; }
    std::uint64_t GetPrevState() const { return m_PrevState; }
    void SetState(std::uint64_t state) { m_CurState = state; }
    std::string GetStateName() const { return m_pStateMachine->GetStateName(m_CurState); }

protected:
    const CScriptTable<M>* m_pStateMachine;
    std::uint64_t m_CurState = 0;
    std::uint64_t m_PrevState = 0;
};

// The message processor: finds the object of each message and lets it
// evaluate the message.
template <typename M, typename O>
class CFsmService {
public:
    virtual ~CFsmService() = default;

    // Processes one message completely: the object's Poll and then
    // OnSessionProcessed, or OnMessageWithoutSession when there is none.
    bool ProcessSMEvent(M& message) {
        O* object = PrehandleMessage(message);
        if (!object) return OnMessageWithoutSession(message);
        bool result = object->Poll(message);
        OnSessionProcessed(object);  // may delete the object
        return result;
    }

protected:
    virtual O* PrehandleMessage(M& message) = 0;
    virtual void OnSessionProcessed(O* object) = 0;
    virtual bool OnMessageWithoutSession(M&) { return true; }
    virtual void LoadScript() {}

    CScriptManager<M> m_ScriptManager;
};

}  // namespace fsm
