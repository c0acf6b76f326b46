#pragma once
// The confirmation of pushed messages: every n-th delivered push (10 until a
// login reply names another count) confirms to the service the message
// version that the application stored; a confirmation that cannot be queued
// is tried again at the next push.
//
// Thread rule: the response thread alone, or any one thread before the
// request manager's threads start; checked on every call.

#include <cstdint>
#include <functional>

class RVserviceManage;

class PushConfirmation {
public:
    // storedVersion: the application's slot that writes its stored version
    // (empty: the version confirmed last is confirmed again).
    PushConfirmation(RVserviceManage& manage, std::function<void(std::uint64_t*)> storedVersion);

    void setEvery(int pushes);
    // Counts a delivered push and confirms every n-th: the queueing result,
    // or 0.
    int countPush();

private:
    void checkThread() const;

    RVserviceManage& manage_;
    const std::function<void(std::uint64_t*)> storedVersion_;
    std::uint64_t m_msgVersion = 0;
    int m_msgVersionCount = 0;
    int m_msgVersionConfirmEvery = 10;
};
