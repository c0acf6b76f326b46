/*
 * Counts delivered pushes and, once the set count is reached, queues a confirmation of the stored
 * version.
 */
#include "servicecore/source/PushConfirmation.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "servicecore/source/MessageRequests.h"
#include "servicecore/source/RVserviceManage.h"

PushConfirmation::PushConfirmation(RVserviceManage& manage, std::function<void(std::uint64_t*)> storedVersion)
    : manage_(manage), storedVersion_(std::move(storedVersion)) {}

void PushConfirmation::checkThread() const {
    if (manage_.OnResponseThread()) return;
    std::fputs("PushConfirmation used off the response thread\n", stderr);
    std::abort();
}

void PushConfirmation::setEvery(int pushes) {
    checkThread();
    m_msgVersionConfirmEvery = pushes;
}

int PushConfirmation::countPush() {
    checkThread();
    const int count = ++m_msgVersionCount;
    // Asked at each push, not just at the confirming one; without a slot m_msgVersion keeps its
    // value.
    if (storedVersion_) storedVersion_(&m_msgVersion);
    if (count < m_msgVersionConfirmEvery) return 0;
    std::uint32_t clientNo = 0;
    const int result = AsynConfirmPushMessageVer(manage_, clientNo, m_msgVersion);
    // With a count of 10, a failure at the tenth push leaves 10 standing, and the eleventh tries
    // again because 11 is not below 10.
    if (result == 0) m_msgVersionCount = 0;
    return result;
}
