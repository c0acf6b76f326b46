/*
 * Runs one-to-one calls and a single meeting on top of KWBClient and tells the delegate what
 * becomes of them. Calls sit in calls_ by id, the meeting apart in meeting_. KWBClient's signals
 * enter at onCallSignal(), move to the main thread and reach handle(), which sends them to the
 * meeting, to incoming() or to the stored call. A signal for an id no longer stored is dropped, so
 * forgetting a call is what silences it. soundOf_ names the call whose ring or busy tone is
 * playing, and session_ keeps delayed failures from outliving a sign-out.
 */
#include "clientlib/RVVoIPManager.h"

#include "clientlib/RVDeviceDelegate.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIDevice.h"
#include "servicecore/source/KWBClient.h"

#include <chrono>
#include <utility>

namespace {

constexpr int kCallUserData = 2;
// Sent whenever this side ends a call or a meeting by itself: releaseCall(), exitMeeting() and
// signOut(). rejectCall() passes its caller's reason instead.
constexpr int kReleaseReason = 486;

struct CallerData {
    std::optional<std::string> phone;
    std::optional<std::string> name;
};

// "tel=…;nickname=…;": the values of the two entries, nothing for an entry
// that is not there.
CallerData callerDataOf(const std::string& text) {
    CallerData data;
    std::size_t start = 0;
    // Uses <= so that text without a closing ';' still yields its last entry.
    // "tel=123;nickname=Ann;" is 21 characters long: the entries start at 0 and 8, then an empty
    // one at 21 matches neither key, and start becomes 22 and ends the loop. A repeated key keeps
    // its last value, and "tel=" gives an empty phone, which is not the same as none.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view entry(text.data() + start, end - start);
        if (entry.starts_with("tel=")) data.phone = std::string(entry.substr(4));
        if (entry.starts_with("nickname=")) data.name = std::string(entry.substr(9));
        start = end + 1;
    }
    return data;
}

// Stands in as the id of a call refused before KWBClient could make one, so that the caller can
// match the later failure event to the id it was returned.
std::string nowMillisecondsText() {
    using namespace std::chrono;
    return std::to_string(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

RVVoIPManager::RVVoIPManager(std::shared_ptr<FacadeContext> context, std::shared_ptr<platform::AudioDevice> audio,
                             Options options)
    : context_(std::move(context)), sounds_(std::move(audio)), options_(options) {}

RVVoIPManager::~RVVoIPManager() {
    // A busy tone's delayed release may still be waiting; its timer is cancelled before the calls
    // go.
    for (auto& [callId, call] : calls_) call.release.invalidate();
    // The facade may end on another thread: the device is let sleep again on the main one.
    if (!calls_.empty() || meeting_) onMain([] { callActive(false); });
}

std::string RVVoIPManager::account() const { return context_->account(); }

// Switches both device settings together: during a call the proximity sensor is on and the idle
// timer off, so the screen does not lock by itself. Every path that ends a call passes false.
void RVVoIPManager::callActive(bool active) {
    VELTRONA_ASSERT_MAIN_THREAD();
    platform::UIDevice::currentDevice().setProximityMonitoringEnabled(active);
    platform::UIApplication::sharedApplication().setIdleTimerDisabled(active);
}

void RVVoIPManager::report(const VoIPCall& call) {
    if (auto delegate = context_->delegate().lock()) delegate->onCallEvents(call);
}

void RVVoIPManager::reportFailureSoon(const std::string& callId, std::uint32_t callType, const std::string& called,
                                      std::int64_t reason) {
    // The event is filled in now, because the account read here may have changed by the time it is
    // delivered.
    VoIPCall failed{callId, account(), called, 0, callType, rvcallstatus::kFailed, reason};
    // Delivered later so that makeCallWithType() has returned the id before the delegate hears of
    // it. The weak pointer drops the event when the manager is gone, the session number when
    // signOut() has run in between.
    refuseSoon([weak = weak_from_this(), session = session_, failed] {
        auto self = weak.lock();
        if (self && self->session_ == session) self->report(failed);
    });
}

std::string RVVoIPManager::makeCallWithType(std::uint32_t callType, const std::string& called) {
    VELTRONA_ASSERT_MAIN_THREAD();
    std::optional<std::int64_t> refusal;
    // Video needs both options: with videoCalls set but voiceCalls off, a video call is still
    // refused. A running meeting is checked last and so replaces this reason when both apply.
    if (!options_.voiceCalls || (callType == rvcalltype::kVideo && !options_.videoCalls)) refusal = kCallsNotSetUp;
    if (inMeeting()) refusal = kMeetingRunning;
    if (refusal) {
        const std::string callId = nowMillisecondsText();
        reportFailureSoon(callId, callType, called, *refusal);
        return callId;
    }
    const std::string userData = "tel=" + phoneNumber_ + ";nickname=" + userName_ + ";";
    // The user data has to be set before makeCall(). Its form is the one callerDataOf() takes
    // apart when a call comes in.
    KWBClient::setUserData(kCallUserData, userData.c_str());
    const char* madeId = nullptr;
    const int code = KWBClient::makeCall(&madeId, static_cast<int>(callType), called.c_str());
    const std::string callId = madeId ? madeId : "";
    if (code != 0) {
        reportFailureSoon(callId, callType, called, code);
        return callId;
    }
    // Without this entry handle() would drop every later signal of the call, and sendDTMF() would
    // refuse its id.
    calls_[callId].call = VoIPCall{callId, account(), called, 0, callType, rvcallstatus::kProceeding, 0};
    return callId;
}

void RVVoIPManager::makeCallback(const RVCallBackEntity& entity, CallbackCompletion completion) {
    if (entity.src.empty() || entity.dest.empty()) {
        return refuseWithNothing(completion, {rvfacade::kBadArgument, "主叫或被叫为空"});
    }
    // The entity is captured by value: the request runs on the queue after this method has
    // returned, and the C strings must point into a copy that is still alive. A missing serial
    // number goes as a null pointer, not as an empty string.
    callOnQueue(
        context_,
        [entity](std::uint32_t* clientNo) {
            return KWBClient::makeCallBack(clientNo, entity.src.c_str(), entity.dest.c_str(),
                                           entity.srcSerNum ? entity.srcSerNum->c_str() : nullptr,
                                           entity.destSerNum ? entity.destSerNum->c_str() : nullptr, 0, 0);
        },
        [completion, entity](const RVError& error, const std::string&) {
            if (completion) completion(error, entity);
        },
        withNothing(completion));
}

int RVVoIPManager::releaseCall(const std::string& callId) {
    VELTRONA_ASSERT_MAIN_THREAD();
    callActive(false);
    if (inMeeting()) return -1;
    // Forgotten before the release, so the Released signal that may follow finds no entry and the
    // delegate gets no event for a call its own side ended. This also cancels a pending busy-tone
    // release.
    forget(callId);
    return KWBClient::releaseCall(callId.c_str(), kReleaseReason);
}

int RVVoIPManager::acceptCall(const std::string& callId, std::uint32_t callType) {
    VELTRONA_ASSERT_MAIN_THREAD();
    // The ring stops before any check, so it falls silent even when the answer is then refused
    // because of a meeting or an unknown id.
    sounds_.stop();
    soundOf_.clear();
    if (inMeeting()) return static_cast<int>(kMeetingRunning);
    auto found = calls_.find(callId);
    if (found == calls_.end()) return -1;
    // Tells incoming() not to start ringing when the delegate answers from inside
    // onIncomingCallReceived(). rejectCall() sets it for the same reason.
    found->second.settled = true;
    return KWBClient::acceptCall(callId.c_str(), static_cast<int>(callType));
}

int RVVoIPManager::rejectCall(const std::string& callId, std::int64_t reason) {
    VELTRONA_ASSERT_MAIN_THREAD();
    callActive(false);
    auto found = calls_.find(callId);
    if (found == calls_.end()) return -1;
    // Unlike releaseCall(), this keeps the entry: the Released signal still has to find it, and
    // released() then reports the end and forgets the call.
    found->second.settled = true;
    stopSoundOf(callId);
    return KWBClient::releaseCall(callId.c_str(), static_cast<int>(reason));
}

int RVVoIPManager::sendDTMF(const std::string& callId, const std::string& dtmf) {
    if (dtmf.empty() || inMeeting() || !calls_.count(callId)) return -1;
    // One digit goes out per call: "12" sends '1' alone, so a longer sequence takes one call for
    // each character.
    return KWBClient::sendDTMF(callId.c_str(), dtmf.front());
}

int RVVoIPManager::enableLoudsSpeaker(bool enable) { return KWBClient::enableLoudSpeaker(enable ? 1 : 0); }

int RVVoIPManager::setMute(bool mute) { return KWBClient::setMute(mute ? 1 : 0); }

bool RVVoIPManager::getMuteStatus() const { return KWBClient::getMuteStatus() != 0; }

int RVVoIPManager::setVideoView(std::shared_ptr<platform::UIView> view, std::shared_ptr<platform::UIView> localView) {
    return KWBClient::setVideoView(std::move(view), std::move(localView)) == 0 ? 0 : -1;
}

std::optional<std::vector<CameraDeviceInfo>> RVVoIPManager::getCameraInfo() const {
    std::vector<CameraInfo> cameras;
    // No camera and a failed query look alike to the caller: both give nothing, not an empty list.
    if (KWBClient::getCameraInfo(&cameras) <= 0 || cameras.empty()) return std::nullopt;
    std::vector<CameraDeviceInfo> models;
    for (const CameraInfo& camera : cameras) {
        CameraDeviceInfo model{camera.index, camera.name, std::nullopt};
        if (!camera.capabilities.empty()) {
            model.capabilityArray.emplace();
            for (const CameraCapability& capability : camera.capabilities) {
                model.capabilityArray->push_back({capability.width, capability.height, capability.maxfps});
            }
        }
        models.push_back(std::move(model));
    }
    return models;
}

int RVVoIPManager::selectCamera(std::int64_t cameraIndex, std::int64_t capabilityIndex, std::int64_t fps, bool rotate) {
    // Rotation codes of the call layer: 0 follows the device, 1 is 0°.
    return KWBClient::selectCamera(static_cast<int>(cameraIndex), static_cast<int>(capabilityIndex),
                                   static_cast<int>(fps), rotate ? 0 : 1, 0);
}

std::optional<NetworkStatistic> RVVoIPManager::getNetworkStatisticWithCallId(const std::string& callId) const {
    if (callId.empty() || inMeeting()) return std::nullopt;
    NetworkStatistic statistic;
    if (KWBClient::getNetworkStatistic(callId.c_str(), &statistic.duration, &statistic.txBytes_sim,
                                       &statistic.rxBytes_sim, &statistic.txBytes_wifi, &statistic.rxBytes_wifi) != 0) {
        // The figures are dropped on failure, so a caller is not handed zeros or half-filled
        // counts as if they were measured.
        return std::nullopt;
    }
    return statistic;
}

void RVVoIPManager::joinMeetingCall(std::uint32_t callType, const std::string& room, const std::string& userData,
                                    MeetingCompletion completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    KWBClient::setUserData(kCallUserData, userData.c_str());
    const char* madeId = nullptr;
    const int code = KWBClient::makeCall(&madeId, static_cast<int>(callType), room.c_str());
    // A failed start leaves meeting_ untouched and completes a little later, not inside this call.
    if (code != 0) {
        refuseSoon([completion, code] {
            if (completion) completion(errorFor(code));
        });
        return;
    }
    // The completion waits here until the meeting's call is answered or released; see
    // meetingCallEvent().
    meeting_ = Meeting{madeId ? madeId : "", room, std::move(completion)};
}

bool RVVoIPManager::exitMeeting() {
    VELTRONA_ASSERT_MAIN_THREAD();
    KWBClient::enableLoudSpeaker(0);
    if (!meeting_) return false;
    if (!meeting_->callId.empty()) KWBClient::releaseCall(meeting_->callId.c_str(), kReleaseReason);
    // Forgotten with a join still waiting for it: that join never completes.
    meeting_.reset();
    return true;
}

// Switches the loudspeaker off in any case but forgets the meeting only when the room matches. The
// completion, if still held, is dropped without being run, and no release is sent.
void RVVoIPManager::meetingDissolved(const std::string& room) {
    KWBClient::enableLoudSpeaker(0);
    if (meeting_ && meeting_->room == room) meeting_.reset();
}

void RVVoIPManager::endMeeting(std::int64_t reason) {
    // Emptied before the completion is used, so a completion that joins another meeting does not
    // have it wiped. Once a join has succeeded the completion is already null, and the end of the
    // meeting passes here without a report.
    std::optional<Meeting> ended = std::exchange(meeting_, std::nullopt);
    if (!ended || !ended->completion) return;
    // Never inside the caller's own exitMeeting() or sign-out.
    onMain([completion = std::move(ended->completion), error = errorFor(reason)] { completion(error); });
}

void RVVoIPManager::onCallSignal(const CallSignal& signal) {
    // The signal is copied and handled on the main thread, where calls_ and meeting_ are used; the
    // weak pointer lets a signal still on its way outlive the manager harmlessly.
    onMain([weak = weak_from_this(), signal] {
        if (auto self = weak.lock()) self->handle(signal);
    });
}

void RVVoIPManager::handle(const CallSignal& signal) {
    // The order matters. The meeting's id is not in calls_, so it is tested first, and an incoming
    // call has no entry yet, so it must leave before the lookup that drops unknown ids.
    if (meeting_ && signal.callId == meeting_->callId) return meetingCallEvent(signal);
    if (signal.kind == CallSignal::Kind::Incoming) return incoming(signal);
    auto found = calls_.find(signal.callId);
    if (found == calls_.end()) return;  // forgotten, or never reported
    VoIPCall& call = found->second.call;
    switch (signal.kind) {
    case CallSignal::Kind::Proceeding:
    case CallSignal::Kind::Alerting:
        // A failed call can stay stored while its busy tone plays; a late signal must not
        // overwrite its failed status.
        if (found->second.failed) return;
        call.callStatus =
            signal.kind == CallSignal::Kind::Proceeding ? rvcallstatus::kProceeding : rvcallstatus::kAlerting;
        report(call);
        break;
    case CallSignal::Kind::Answered:
        if (found->second.failed) return;
        stopSoundOf(signal.callId);
        callActive(true);
        call.callStatus = rvcallstatus::kAnswered;
        report(call);
        break;
    case CallSignal::Kind::Released: released(signal.callId, signal.reason); break;
    case CallSignal::Kind::Dtmf:
        if (auto delegate = context_->delegate().lock())
            delegate->onReceiveFrom(signal.callId, std::string(1, signal.digit));
        break;
    case CallSignal::Kind::VideoRatio:
        if (auto delegate = context_->delegate().lock()) {
            const std::string& peer = call.callDirect == 1 ? call.caller : call.callee;
            delegate->onCallVideoRatioChanged(signal.callId, peer, signal.conference, signal.width, signal.height);
        }
        break;
    case CallSignal::Kind::Incoming: break;
    }
}

void RVVoIPManager::incoming(const CallSignal& signal) {
    // A repeated signal for a stored call is ignored, so the delegate is asked once and the call's
    // state is not reset.
    if (calls_.count(signal.callId)) return;
    const auto callType = static_cast<std::uint32_t>(signal.callType);
    // Stored before the delegate is told, because acceptCall() and rejectCall() return -1 for an
    // id they cannot find, and the delegate may call either from its callback.
    calls_[signal.callId].call =
        VoIPCall{signal.callId, signal.caller, account(), 1, callType, rvcallstatus::kIncoming, 0};
    callActive(true);
    // The caller hears it ring; an answer is taken only once it rings.
    KWBClient::alertingCall(signal.callId.c_str());
    const CallerData data = callerDataOf(signal.userData);
    std::optional<std::string> ring;
    if (auto delegate = context_->delegate().lock()) {
        ring = delegate->onIncomingCallReceived(signal.callId, signal.caller, data.phone, data.name, callType);
    }
    // The delegate may have answered, refused or released the call already.
    auto held = calls_.find(signal.callId);
    if (held == calls_.end() || held->second.settled) return;
    // Three outcomes: no answer from the delegate, or no delegate, plays the bundled ring; a path
    // plays that file; an empty string gives an empty path and the call stays silent.
    const std::optional<std::filesystem::path> path = ring ? std::filesystem::path(*ring) : CallSounds::bundled("ring");
    if (path && !path->empty() && sounds_.ring(*path)) soundOf_ = signal.callId;
}

void RVVoIPManager::released(const std::string& callId, std::int64_t reason) {
    Call& held = calls_.at(callId);
    // Its failure was reported: only the busy tone's release follows.
    if (held.failed) return;
    stopSoundOf(callId);
    callActive(false);
    if (reason == 0) {
        // Copied because forget() erases the entry that held refers to. Forgetting comes first, so
        // the delegate already finds the call gone when it hears of the release.
        VoIPCall call = held.call;
        call.callStatus = rvcallstatus::kReleased;
        forget(callId);
        report(call);
        return;
    }
    held.call.callStatus = rvcallstatus::kFailed;
    held.call.reason = reason;
    // Set before the report and before the delayed release, so that a second Released signal
    // returns at the top instead of reporting the failure again.
    held.failed = true;
    const VoIPCall failed = held.call;
    std::optional<std::filesystem::path> busy = CallSounds::bundled("busy");
    // Line busy and declined give two events: failed with its reason now, then released with
    // reason 0 after kBusyReleaseSeconds. Any other failure, or a missing busy tone, gives the
    // failed event alone and forgets the call at once. The release follows even when the tone
    // could not be played.
    if ((reason == rvfacade::kLineBusy || reason == kDeclined) && busy) {
        if (sounds_.playOnce(*busy)) soundOf_ = callId;
        held.release = platform::MainLoop::shared().postAfter(kBusyReleaseSeconds, [weak = weak_from_this(), callId] {
            auto self = weak.lock();
            if (!self || !self->calls_.count(callId)) return;
            VoIPCall call = self->calls_.at(callId).call;
            call.callStatus = rvcallstatus::kReleased;
            call.reason = 0;
            self->forget(callId);
            self->report(call);
        });
    } else {
        forget(callId);
    }
    report(failed);
}

void RVVoIPManager::meetingCallEvent(const CallSignal& signal) {
    // Taken out of meeting_ before it runs, so it runs once even if Answered comes again, and it
    // survives a completion that calls exitMeeting() and so clears meeting_.
    if (signal.kind == CallSignal::Kind::Answered && meeting_->completion) {
        KWBClient::enableLoudSpeaker(1);
        std::exchange(meeting_->completion, nullptr)(errorFor(rvfacade::kOK));
    } else if (signal.kind == CallSignal::Kind::Released) {
        endMeeting(signal.reason);
    }
}

void RVVoIPManager::forget(const std::string& callId) {
    auto found = calls_.find(callId);
    if (found == calls_.end()) return;
    // The timer goes with the entry, or a busy call released by hand would still be looked up
    // later for its released event.
    found->second.release.invalidate();
    calls_.erase(found);
    stopSoundOf(callId);
}

void RVVoIPManager::stopSoundOf(const std::string& callId) {
    // Only the owner of the sound may stop it: the end of one call leaves another call's ring
    // playing.
    if (soundOf_ != callId) return;
    sounds_.stop();
    soundOf_.clear();
}

void RVVoIPManager::signOut() {
    VELTRONA_ASSERT_MAIN_THREAD();
    // Raised first: failures already on their way through reportFailureSoon() compare their number
    // with this one and are dropped, so the next account does not receive them.
    ++session_;
    sounds_.stop();
    soundOf_.clear();
    for (auto& [callId, call] : calls_) call.release.invalidate();
    calls_.clear();
    if (meeting_ && !meeting_->callId.empty()) KWBClient::releaseCall(meeting_->callId.c_str(), kReleaseReason);
    // A join still waiting is answered with kNotLoggedIn here, unlike in exitMeeting(), which
    // drops it. It must come after the release above, since it empties meeting_ and the call id
    // with it.
    endMeeting(rvfacade::kNotLoggedIn);
    callActive(false);
}
