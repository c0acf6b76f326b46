/*
 * Sends and downloads messages, opens and closes desk consultations, and records and plays voice
 * notes. Requests are checked first, then handed to the context's queue, where KWBClient is
 * called, and their results come back through the completions. Voice notes do not use that queue:
 * they run on the recorder, the player and main-loop timers. A recording keeps its body,
 * completion and two timers as shared state, which finishRecording clears, whether the user stops
 * it or the time limit does.
 */
#include "clientlib/RVMessageManagerImplement.h"

#include "clientlib/RVDeviceDelegate.h"
#include "clientlib/ReplyModels.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/Paths.h"
#include "servicecore/source/KWBClient.h"

#include <chrono>
#include <filesystem>

namespace {

// In seconds: a recording is ended after 60, its level is read every 0.01, about 100 times a
// second, and its result is handed over 0.5 after the stop.
constexpr double kRecordingLimitSeconds = 60.0;
constexpr double kLevelInterval = 0.01;
constexpr double kRecordingResultDelay = 0.5;
// The attachment channel of a plain message (the desk has its own).
constexpr std::uint32_t kPlainChannel = 1;

// Counts bytes that are not UTF-8 continuation bytes, so the text limit holds for characters: a
// Chinese character of three bytes counts once.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
    return count;
}

// Uses the system clock, not a steady one, because the timestamp is wall-clock time since 1970.
std::string nowMilliseconds() {
    using namespace std::chrono;
    return std::to_string(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Both 0 and 200 stand for success in a slot result.
bool succeeded(std::uint32_t reason) { return reason == 0 || reason == 200; }

// The body of a message that goes as an attachment; null for a text.
std::shared_ptr<RVFileMessageBody> attachmentOf(const std::shared_ptr<RVMessage>& message) {
    return std::dynamic_pointer_cast<RVFileMessageBody>(message->messageBody);
}

}  // namespace

// The recorder and the player share one audio device. The pointer is copied to both; moving it
// into the first would leave the second with null.
RVMessageManagerImplement::RVMessageManagerImplement(std::shared_ptr<FacadeContext> context,
                                                     std::shared_ptr<platform::AudioDevice> audio)
    : context_(std::move(context)), recorder_(audio), player_(audio) {}

void RVMessageManagerImplement::call(FacadeContext::Send send, Done done, RequestRefused refused) {
    callOnQueue(context_, std::move(send), std::move(done), std::move(refused));
}

// Messages.

void RVMessageManagerImplement::sendMessage(const std::shared_ptr<RVMessage>& message, MessageCompletion completion) {
    // Plain and desk messages share one path; the flag decides which bodies are allowed and which
    // service call is made.
    send(message, false, std::move(completion));
}

void RVMessageManagerImplement::sendDeskMessage(const std::shared_ptr<RVMessage>& message,
                                                MessageCompletion completion) {
    send(message, true, std::move(completion));
}

// Runs the checks in order, stamps the message, picks one of three service calls and places it.
// The message object is the caller's own: its state is updated in place, and the completion hands
// the same object back.
void RVMessageManagerImplement::send(const std::shared_ptr<RVMessage>& message, bool desk,
                                     MessageCompletion completion) {
    // Captures by reference because it is called just within this method; the inner closure
    // outlives it and so copies what it needs. The message is marked failed at once, before its
    // completion is told.
    auto refuse = [&](std::int64_t code, const char* text) {
        if (message) message->messageState = RVMessage::kFailed;
        refuseSoon([completion, message, error = RVError{code, text}] {
            if (completion) completion(error, message);
        });
    };
    if (!message || !message->messageBody) return refuse(rvfacade::kBadArgument, "消息体为空");
    if (!context_->loggedIn) return refuse(rvfacade::kNotLoggedIn, "未登录到云平台");
    if (message->to.empty()) return refuse(rvfacade::kBadArgument, "接收者为空");
    const auto kind = static_cast<std::uint32_t>(message->messageBody->messageBodyType());
    auto text = std::dynamic_pointer_cast<RVTextMessageBody>(message->messageBody);
    auto attachment = attachmentOf(message);
    if (text && characterCount(text->text) > kMaxTextCharacters) {
        return refuse(rvfacade::kTextTooLong, "发送文本内容超过2048字符");
    }
    // A desk message must be a text, so the desk branch below can use text without a null check.
    // Other messages may be a text or a file body, including the voice, image and video bodies
    // derived from it.
    if (!text && (!attachment || desk)) return refuse(rvfacade::kNotSupported, "消息体类型不正确");
    if (attachment && attachment->localPath.empty()) return refuse(rvfacade::kBadArgument, "本地路径为空");

    // These fields are overwritten on each send, so a failed message can be sent again and gets a
    // new time and the sending state. A receiver starting with "g" marks a group message: "g123"
    // sets isGroup, "123" clears it.
    message->from = context_->account();
    message->sessionId = message->to;
    message->isGroup = message->to.starts_with('g');
    message->timestamp = nowMilliseconds();
    message->messageState = RVMessage::kSending;
    FacadeContext::Send sendIt;
    if (desk) {
        // The closures copy the strings they send, since they run later on the queue while the
        // caller may still change the message.
        sendIt = [to = message->to, body = text->text](std::uint32_t* clientNo) {
            return KWBClient::sendZkqMessage(clientNo, 3, to.c_str(), body.c_str());
        };
    } else if (text) {
        sendIt = [to = message->to, body = text->text, data = message->userData](std::uint32_t* clientNo) {
            return KWBClient::sendTextMessage(clientNo, 1, to.c_str(), body.c_str(), data.c_str(), "");
        };
    } else {
        // The attachment is kept on the file server under the sender's
        // account, signed with the company credentials in force.
        sendIt = [to = message->to, path = attachment->localPath, data = message->userData, kind,
                  token = message->from](std::uint32_t* clientNo) {
            // Read when the request runs, not when it is queued. The token above is message->from,
            // so the sender must be set before the closure is made.
            const CompanyCredentials company = KWBClient::privateCloud();
            return KWBClient::sendMediaMessage(clientNo, nullptr, token.c_str(), company.companyId.c_str(),
                                               company.companyPassword.c_str(), path.c_str(), to.c_str(), data.c_str(),
                                               kind, 0, kPlainChannel);
        };
    }
    // Holding the message in the closure keeps it alive until the result sets its final state.
    call(sendIt, [message, completion](const RVError& error, const std::string&) {
        message->messageState = error.succeeded() ? RVMessage::kSent : RVMessage::kFailed;
        if (completion) completion(error, message);
    });
}

// Downloads the attachment of a message to its localPath. The status goes to 1 here, then to 2 or
// 3 on the main thread when the request ends; a refused call leaves it untouched.
void RVMessageManagerImplement::downloadMediaMessage(const std::shared_ptr<RVMessage>& message, Progress progress,
                                                     MessageCompletion completion) {
    auto refuse = [&](std::int64_t code, const char* text) {
        refuseSoon([completion, message, error = RVError{code, text}] {
            if (completion) completion(error, message);
        });
    };
    auto body = message ? attachmentOf(message) : nullptr;
    if (!body) return refuse(rvfacade::kNotSupported, "消息体类型不正确");
    if (body->localPath.empty() || body->remotePath.empty()) {
        return refuse(rvfacade::kBadArgument, "本地路径或下载地址为空");
    }
    body->mediaDownloadStatus = 1;
    const auto kind = static_cast<std::uint32_t>(body->messageBodyType());
    // Uses the queue directly instead of call(), because the client number is needed to link
    // progress reports to this download. If the manager is gone when the task runs, nothing is
    // requested.
    context_->queue().async([weak = weak_from_this(), body, kind, message, progress, completion] {
        auto self = weak.lock();
        if (!self) return;
        auto finish = [body, message, completion](RVError error) {
            // Slot results arrive off the main thread, so the status change and the completion are
            // moved there together.
            onMain([body, message, completion, error] {
                body->mediaDownloadStatus = error.succeeded() ? 2 : 3;
                if (completion) completion(error, message);
            });
        };
        std::uint32_t number = 0;
        self->context_->request(
            [&](std::uint32_t* clientNo) {
                const int code =
                    KWBClient::downloadFile(clientNo, body->remotePath.c_str(), "", body->localPath.c_str(), 0, kind);
                // The number is captured by reference, which relies on request() running this
                // function before it returns.
                number = *clientNo;
                return code;
            },
            [finish](const SlotResult& result) {
                // Folds the success reasons 0 and 200 into 200, so the completion sees one form of
                // success.
                finish(succeeded(result.reason) ? errorFor(200) : errorFor(result.reason, "下载失败"));
            },
            [finish](int code) { finish(errorFor(code, "下载失败")); });
        // Registered in the same queue task that placed the request. The map has no lock, so
        // onFileProgress must run on that queue too.
        if (number != 0 && progress) self->progress_[number] = progress;
    });
}

void RVMessageManagerImplement::onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) {
    auto found = progress_.find(clientNo);
    // Unknown numbers are ignored, such as downloads started without a progress callback; a total
    // of 0 would make the division meaningless.
    if (found == progress_.end() || total == 0) return;
    const double fraction = static_cast<double>(done) / total;
    // 512 of 2048 bytes is reported as 0.25. The callback is copied into the closure, because its
    // map entry may be erased right after.
    onMain([progress = found->second, fraction] { progress(fraction); });
    if (done >= total) progress_.erase(found);
}

void RVMessageManagerImplement::startConsultationWithAgent(const std::string& agent, AgentCompletion completion) {
    consultation(1, agent, std::move(completion));
}

void RVMessageManagerImplement::finishConsultationWithAgent(const std::string& agent, AgentCompletion completion) {
    consultation(2, agent, std::move(completion));
}

// Start and finish differ in the event number alone, 1 or 2, sent with an empty text through the
// same call that carries desk messages as 3.
void RVMessageManagerImplement::consultation(std::uint32_t event, const std::string& agent,
                                             AgentCompletion completion) {
    if (!context_->loggedIn) return refuseWithNothing(completion, {rvfacade::kNotLoggedIn, "未登录到云平台"});
    if (agent.empty()) return refuseWithNothing(completion, {rvfacade::kBadArgument, "坐席号为空"});
    call([event,
          agent](std::uint32_t* clientNo) { return KWBClient::sendZkqMessage(clientNo, event, agent.c_str(), ""); },
         [completion, agent](const RVError& error, const std::string&) {
             if (completion) completion(error, agent);
         },
         withNothing(completion));
}

// Voice notes.

void RVMessageManagerImplement::startVoiceRecording(const std::shared_ptr<RVVoiceMessageBody>& body,
                                                    VoiceCompletion completion) {
    auto refuse = [&](std::int64_t code, const char* text) {
        refuseSoon([completion, body, error = RVError{code, text}] {
            if (completion) completion(error, body);
        });
    };
    // Checked first, so a second start leaves the running recording and its completion as they
    // are.
    if (recorder_.isRecording()) return refuse(rvfacade::kRecordingRunning, "正在录音");
    if (!body || body->localPath.empty()) return refuse(rvfacade::kBadArgument, "本地路径为空");
    // Shared state is set after the recorder has started; a failed start leaves no timers or
    // stored body behind.
    if (!recorder_.start(body->localPath)) return refuse(rvfacade::kFileMissing, "录音文件无法写入");
    recordingBody_ = body;
    // Kept for the time limit. When the user stops the recording, the result goes to the
    // completion given to stopVoiceRecording and this one is dropped.
    recordingCompletion_ = std::move(completion);
    level_ = 0;
    std::weak_ptr<RVMessageManagerImplement> weak = weak_from_this();
    levelTimer_ = platform::MainLoop::shared().scheduleRepeating(kLevelInterval, [weak] {
        auto self = weak.lock();
        if (!self || !self->recorder_.isRecording()) return;
        // Each reading is smoothed against the previous level, which is why level_ starts again
        // from 0 with every recording.
        self->level_ = lowPassLevel(self->level_, self->recorder_.levelDb());
        tellDelegate(self->context_,
                     [level = self->level_](RVDeviceDelegate& delegate) { delegate.onRecordingAmplitude(level); });
    });
    limitTimer_ = platform::MainLoop::shared().postAfter(kRecordingLimitSeconds, [weak] {
        // The completion is passed by value, so finishRecording can clear the member without
        // losing the one it must call.
        if (auto self = weak.lock()) self->finishRecording(self->recordingCompletion_, true);
    });
}

void RVMessageManagerImplement::stopVoiceRecording(VoiceCompletion completion) {
    if (!recorder_.isRecording()) {
        refuseSoon([completion] {
            if (completion) completion(RVError{rvfacade::kNoRecording, "没有正在进行的录音"}, nullptr);
        });
        return;
    }
    finishRecording(std::move(completion), false);
}

void RVMessageManagerImplement::finishRecording(VoiceCompletion completion, bool atLimit) {
    // Stops the timers first, so a leftover limit timer cannot end a later recording.
    levelTimer_.invalidate();
    limitTimer_.invalidate();
    const std::optional<std::int64_t> size = recorder_.stop();
    // Moving the body out leaves the member empty for the next recording, while the result closure
    // keeps the body alive.
    auto body = std::move(recordingBody_);
    recordingCompletion_ = nullptr;
    RVError error;
    if (!size) {
        error = {rvfacade::kFileMissing, "录音文件不存在"};
    } else {
        // Integer division drops the fraction: one and a half seconds of data gives 1. Less than
        // one second gives 0 and is reported as too short below.
        body->duration = *size / kVoiceNoteBytesPerSecond;
        // Reaching the limit is reported as an error code, yet the body comes with its duration
        // set and the recording can be used.
        if (atLimit) {
            error = {rvfacade::kRecordingTimeLimit, "录音时间已达上限"};
        } else if (*size < kVoiceNoteBytesPerSecond) {
            error = {rvfacade::kRecordingTooShort, "录音时间过短"};
        }
    }
    platform::MainLoop::shared().postAfter(kRecordingResultDelay, [completion, error, body] {
        if (completion) completion(error, body);
    });
}

void RVMessageManagerImplement::playVoiceMessage(const std::shared_ptr<RVVoiceMessageBody>& body,
                                                 Completion completion) {
    player_.stop();  // the voice playing before is dropped with its completion
    if (!body || !std::filesystem::exists(body->localPath)) {
        refuseSoon([completion] {
            if (completion) completion(RVError{rvfacade::kFileMissing, "文件不存在"});
        });
        return;
    }
    // Each playback uses the same temporary file, another reason why the previous one is stopped
    // first.
    const std::string wav = (platform::Paths::temporaryDirectory() / "tempPlaying.wav").string();
    std::weak_ptr<RVMessageManagerImplement> weak = weak_from_this();
    const bool playing = player_.play(body->localPath, wav, [weak, completion] {
        auto self = weak.lock();
        if (!self) return;
        // Stopped before the completion runs, so the completion can start the next voice without
        // having it cut off here.
        self->player_.stop();
        if (completion) completion(RVError{});
    });
    if (!playing) {
        refuseSoon([completion] {
            if (completion) completion(RVError{rvfacade::kFileMissing, "文件无法播放"});
        });
    }
}

void RVMessageManagerImplement::stopPlayingVoiceMessage() { player_.stop(); }

// Ends recording and playback without a result: unlike finishRecording, it drops the stored
// completion uncalled and ignores the recorded size.
void RVMessageManagerImplement::stopVoice() {
    levelTimer_.invalidate();
    limitTimer_.invalidate();
    recorder_.stop();
    recordingCompletion_ = nullptr;
    player_.stop();
}
