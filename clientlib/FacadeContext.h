#pragma once
// What the facade's device and managers share: the one serial queue on which
// the facade calls the flat interface and the callback bridge reads the
// core's results, and the completions kept there by client number. The
// table of kept completions belongs to the queue and the delegate to the
// main thread; each is checked where it is touched.

#include "clientlib/RVError.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

class RVDeviceDelegate;

// What a result slot of the callback table brought.
struct SlotResult {
    std::uint32_t reason = 0;
    std::string text;
    std::uint64_t number = 0;  // a profile version, a transfer offset
};

// What the call layer reported of a call, copied on its call event thread.
struct CallSignal {
    enum class Kind { Incoming, Proceeding, Alerting, Answered, Released, Dtmf, VideoRatio };
    Kind kind = Kind::Proceeding;
    std::string callId;
    std::int32_t callType = 0;  // incoming calls
    std::string caller;         // incoming calls
    std::string userData;       // the incoming call's caller data
    std::uint32_t reason = 0;   // releases
    char digit = 0;             // DTMF
    std::int32_t width = 0;     // the received picture's new size
    std::int32_t height = 0;
    bool conference = false;
};

// The events that are not results of a kept request; called on the queue.
class PushReceiver {
public:
    virtual ~PushReceiver() = default;
    virtual void onConnect(std::uint32_t clientNo, std::uint32_t reason, const std::string& text) = 0;
    virtual void onMessage(std::uint64_t version, std::string text) = 0;
    virtual void onMessageVersion(std::uint64_t version) = 0;
    virtual void onDeskMessage(std::uint64_t version, const std::string& text) = 0;
    virtual void onDeskCommand(std::uint32_t event, const std::string& text) = 0;
    virtual void onMeetingNotice(std::uint32_t kind, const std::string& text) = 0;
    virtual void onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) = 0;
    virtual void onCallSignal(const CallSignal& signal) = 0;
};

class FacadeContext {
public:
    // Runs on the queue with the request's result.
    using ResultHandler = std::function<void(const SlotResult&)>;
    // Sends one request through the flat interface; 0 or a refusal code.
    using Send = std::function<int(std::uint32_t* clientNo)>;

    FacadeContext();

    platform::DispatchQueue& queue() { return *queue_; }
    void setPushReceiver(std::weak_ptr<PushReceiver> receiver) { receiver_ = std::move(receiver); }
    std::shared_ptr<PushReceiver> pushReceiver() const { return receiver_.lock(); }

    // On the queue: sends; a refusal goes to refused at once, otherwise the
    // handler is kept under the request's client number.
    void request(const Send& send, ResultHandler onResult, const std::function<void(int code)>& refused);
    // On the queue: hands the result to the handler kept under the number
    // and forgets it; false when none is kept.
    bool complete(std::uint32_t clientNo, const SlotResult& result);
    // On the queue: answers every kept handler but the one under except with
    // the result and forgets them.
    void answerAll(const SlotResult& result, std::uint32_t except = 0);

    // The account signed in (or signing in); empty when none.
    std::string account() const;
    void setAccount(const std::string& account);
    std::atomic<bool> loggedIn{false};
    // The facade's delegate; on the main thread.
    const std::weak_ptr<RVDeviceDelegate>& delegate() const;
    void setDelegate(std::weak_ptr<RVDeviceDelegate> delegate);
    // The newest message version the facade has delivered; read by the
    // core's response thread when it confirms versions.
    std::atomic<std::uint64_t> messageVersion{0};

private:
    std::shared_ptr<platform::DispatchQueue> queue_;
    std::weak_ptr<PushReceiver> receiver_;
    std::map<std::uint32_t, ResultHandler> pending_;  // the queue's
    std::weak_ptr<RVDeviceDelegate> delegate_;        // the main thread's
    mutable platform::Mutex accountMutex_;
    std::string account_ GUARDED_BY(accountMutex_);
};

// One request from the main thread: sent on the context's queue; its result
// (a transfer's 0 counts as 200) reaches done on the main loop. A request
// the core refuses before sending goes to refused instead (done without a
// text when there is none), about half a second later. Either runs exactly
// once, while the context lives.
using RequestDone = std::function<void(const RVError&, const std::string& text)>;
using RequestRefused = std::function<void(const RVError&)>;
void callOnQueue(const std::shared_ptr<FacadeContext>& context, FacadeContext::Send send, RequestDone done,
                 RequestRefused refused = {});

// Completions reach the caller on the main loop: at once, or, for a
// refusal before any request, about half a second later.
void onMain(std::function<void()> task);
void refuseSoon(std::function<void()> task);

// A refused request's completion: the error, and nothing (empty, null) for
// each of its other arguments.
template <typename... Args>
RequestRefused withNothing(const std::function<void(const RVError&, Args...)>& completion) {
    return [completion](const RVError& error) {
        if (completion) completion(error, std::decay_t<Args>{}...);
    };
}
// Refuses a request before it is made: its completion gets the error and
// nothing else, about half a second later.
template <typename... Args>
void refuseWithNothing(const std::function<void(const RVError&, Args...)>& completion, RVError error) {
    refuseSoon([refused = withNothing(completion), error] { refused(error); });
}
// Calls the delegate of the facade on the main loop, when there still is one.
void tellDelegate(const std::weak_ptr<FacadeContext>& context, std::function<void(RVDeviceDelegate&)> call);

// The error of a result code: the code, with its text from
// "ErrorDescription.plist" unless a text is given.
RVError errorFor(std::int64_t code, std::string description = {});
