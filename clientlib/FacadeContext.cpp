/*
 * Keeps the handlers of requests under way and carries outcomes to the main thread. callOnQueue()
 * moves a request to the serial queue, request() sends it and stores its handler, and complete()
 * or answerAll() later runs that handler there. The pending map is used on the queue only and the
 * delegate on the main thread only, so neither has a lock; the account has a mutex.
 */
#include "clientlib/FacadeContext.h"

#include "clientlib/ErrorDescriptions.h"
#include "clientlib/RVDeviceDelegate.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadCheck.h"

FacadeContext::FacadeContext() : queue_(platform::DispatchQueue::create("RVDeviceQueue")) {}

void FacadeContext::request(const Send& send, ResultHandler onResult, const std::function<void(int code)>& refused) {
    VELTRONA_ASSERT_ON_QUEUE(*queue_);
    std::uint32_t clientNo = 0;
    const int code = send(&clientNo);
    if (code != 0) {
        refused(code);
        return;
    }
    // Storing the handler after the send is sound because results are completed on this same
    // serial queue: even one that arrives during the send waits until this function has returned.
    pending_[clientNo] = std::move(onResult);
}

bool FacadeContext::complete(std::uint32_t clientNo, const SlotResult& result) {
    VELTRONA_ASSERT_ON_QUEUE(*queue_);
    auto kept = pending_.find(clientNo);
    if (kept == pending_.end()) return false;
    // Taken out of the map before it runs, so the handler may send a new request without
    // disturbing the entry in use.
    ResultHandler handler = std::move(kept->second);
    pending_.erase(kept);
    handler(result);
    return true;
}

void FacadeContext::answerAll(const SlotResult& result, std::uint32_t except) {
    VELTRONA_ASSERT_ON_QUEUE(*queue_);
    std::map<std::uint32_t, ResultHandler> answered;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->first == except) {
            ++it;
            continue;
        }
        // The iterator steps on before its node is extracted, so it stays valid. With 3, 5 and 8
        // pending and 5 excepted, 3 and 8 are answered and 5 stays. Requests the handlers add go
        // into pending_ and are not answered in this pass.
        answered.insert(pending_.extract(it++));
    }
    for (auto& [clientNo, handler] : answered) handler(result);
}

const std::weak_ptr<RVDeviceDelegate>& FacadeContext::delegate() const {
    VELTRONA_ASSERT_MAIN_THREAD();
    return delegate_;
}

void FacadeContext::setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) {
    VELTRONA_ASSERT_MAIN_THREAD();
    delegate_ = std::move(delegate);
}

std::string FacadeContext::account() const {
    platform::MutexLock lock(accountMutex_);
    return account_;
}

void FacadeContext::setAccount(const std::string& account) {
    platform::MutexLock lock(accountMutex_);
    account_ = account;
}

void onMain(std::function<void()> task) { platform::MainLoop::shared().post(std::move(task)); }

void refuseSoon(std::function<void()> task) { platform::MainLoop::shared().postAfter(0.5, std::move(task)); }

RVError errorFor(std::int64_t code, std::string description) {
    // A description given by the caller wins; the list is asked only when there is none and the
    // code is not 200, the success code.
    if (description.empty() && code != 200) description = ErrorDescriptions::shared().describe(code);
    return RVError{code, std::move(description)};
}

void tellDelegate(const std::weak_ptr<FacadeContext>& context, std::function<void(RVDeviceDelegate&)> call) {
    onMain([context, call = std::move(call)] {
        // Looked up on the main thread, as delegate() demands, and at the time of the call: if
        // facade or delegate has gone by then, the call is dropped.
        auto facade = context.lock();
        auto delegate = facade ? facade->delegate().lock() : nullptr;
        if (delegate) call(*delegate);
    });
}

void callOnQueue(const std::shared_ptr<FacadeContext>& context, FacadeContext::Send send, RequestDone done,
                 RequestRefused refused) {
    context->queue().async([weak = std::weak_ptr<FacadeContext>(context), send = std::move(send), done, refused] {
        auto context = weak.lock();
        // If the facade has gone before its turn on the queue, neither done nor refused is called.
        if (!context) return;
        context->request(
            send,
            [done](const SlotResult& result) {
                // The core's 0 becomes 200; any other reason is passed on as the error code.
                const std::uint32_t code = result.reason == 0 ? 200 : result.reason;
                onMain([done, error = errorFor(code), text = result.text] { done(error, text); });
            },
            [done, refused](int code) {
                onMain([done, refused, error = errorFor(code)] {
                    refuseSoon([done, refused, error] {
                        // Without a refused handler, done gets the error with empty text.
                        if (refused)
                            refused(error);
                        else
                            done(error, {});
                    });
                });
            });
    });
}
