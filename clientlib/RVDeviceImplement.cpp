/*
 * Connects the application's calls, made on the main thread, to the core client library, and the
 * core's events to the delegate. start() makes the managers, attaches the callback bridge and
 * initialises the core; the destructor takes this down again. Requests move to the context's
 * serial queue, where the waiting sign-in, the version store, the inbox and the sync flags are
 * touched, and completions return through the main loop. Received messages, pushed or fetched,
 * gather in one inbox, are checked against the version store and go to the delegate in batches. A
 * sign-in is answered by a connection event, not by a kept request handler.
 */
#include "clientlib/RVDeviceImplement.h"

#include "clientlib/CallbackBridge.h"
#include "clientlib/RVMeetingManager.h"
#include "clientlib/RVMessageManagerImplement.h"
#include "clientlib/RVVoIPManager.h"
#include "clientlib/ReplyModels.h"
#include "media/MediaModule.h"
#include "platform/audio/SystemAudio.h"
#include "platform/foundation/KeychainStore.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/ThreadCheck.h"
#include "servicecore/source/KWBClient.h"
#include "servicecore/source/NetworkTypes.h"
#include "servicecore/source/RVErrorCode.h"

#include <cJSON.h>

#include <algorithm>
#include <random>
#include <utility>

namespace {

constexpr const char* kSdkVersion = "3.0.5";
constexpr const char* kKeychainService = "RVDevice";
constexpr const char* kKeychainAccount = "deviceIdentifier";

// Call only after loginRefusal() has passed the same info: the optionals are read unchecked. Of
// the types it lets through, only type 1 reaches the last line.
std::string secretOf(const RVLoginInfo& info) {
    if (info.authType == 3) return *info.userPassword;
    if (info.authType == 4) return *info.MD5Token;
    return *info.appToken;
}

// Answers an empty text when the JSON does not parse, the key is absent or its value is no string;
// cJSON's lookups accept a null root. The value is copied before the tree that owns it is deleted.
std::string textIn(const std::string& json, const char* key) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, key);
    std::string text = cJSON_IsString(item) ? item->valuestring : "";
    cJSON_Delete(root);
    return text;
}

// The auth state a connection result carries; 1: the service ended the session.
constexpr int kSessionEnded = 1;
// A result without a numeric authState reads as 0, so it is not taken for an ended session.
int authStateIn(const std::string& json) {
    cJSON* root = cJSON_Parse(json.c_str());
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(root, "authState");
    const int state = cJSON_IsNumber(item) ? item->valueint : 0;
    cJSON_Delete(root);
    return state;
}

}  // namespace

// An unknown type is refused first, whatever fields are filled in. The name's first letter is
// looked at last, when the username is known to be present and not empty.
std::optional<RVError> loginRefusal(const RVLoginInfo& info) {
    auto blank = [](const std::optional<std::string>& text) { return !text || text->empty(); };
    bool missing = blank(info.username) || blank(info.appKey);
    switch (info.authType) {
    case 1: missing = missing || blank(info.appToken); break;
    case 3: missing = missing || blank(info.userPassword); break;
    case 4: missing = missing || blank(info.timestamp) || blank(info.MD5Token); break;
    default: return RVError{rvfacade::kNotSupported, "不支持该登陆类型，具体参考LoginAuthType"};
    }
    if (missing) return RVError{rvfacade::kBadArgument, "请检查参数"};
    if (info.username->starts_with('g')) return RVError{rvfacade::kNotSupported, "用户名不支持关键字‘g’"};
    return std::nullopt;
}

// Two lower-case digits a byte, high half first, so the bytes 10 and 255 give "0aff".
// deviceIdentifier() uses it for its random bytes too.
std::string deviceTokenText(const std::vector<std::uint8_t>& token) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : token) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

RVDeviceImplement::Configuration RVDeviceImplement::Configuration::fromSettings() {
    const platform::Settings& settings = platform::Settings::shared();
    Configuration configuration;
    configuration.serverAddrFile = settings.string("SERVER_ADDR_FILE", "");
    const std::string connector = settings.string("IM_CONNECTOR", "");
    // Splits at the last colon: "host:8080" gives the host "host" and the port 8080. Without a
    // colon the configuration's own defaults stay.
    if (auto colon = connector.rfind(':'); colon != std::string::npos) {
        configuration.connectorHost = connector.substr(0, colon);
        configuration.connectorPort = std::atoi(connector.c_str() + colon + 1);
    }
    configuration.audioDevice = platform::makeAudioDevice();
    return configuration;
}

std::shared_ptr<RVDeviceImplement> RVDeviceImplement::make(Configuration configuration) {
    // start() calls weak_from_this(), which works only once a shared_ptr owns the object; that is
    // why the set-up is not done in the constructor. When start() fails the device is destroyed
    // here and the caller gets null.
    std::shared_ptr<RVDeviceImplement> device(new RVDeviceImplement(std::move(configuration)));
    if (!device->start()) return nullptr;
    return device;
}

RVDeviceImplement::RVDeviceImplement(Configuration configuration)
    : configuration_(std::move(configuration)), context_(std::make_shared<FacadeContext>()) {}

bool RVDeviceImplement::start() {
    context_->setPushReceiver(weak_from_this());
    messageManager_ = std::make_shared<RVMessageManagerImplement>(context_, configuration_.audioDevice);
    voipManager_ =
        std::make_shared<RVVoIPManager>(context_, configuration_.audioDevice,
                                        RVVoIPManager::Options{configuration_.voiceCalls, configuration_.videoCalls});
    // Made after the call manager, which it is given.
    meetingManager_ = std::make_shared<RVMeetingManager>(context_, voipManager_);
    // The bridge gets the context before the core is initialised with its table, so a callback
    // finds the context from the start.
    CallbackBridge::attach(context_);
    // A given call environment wins over one built around the audio device. With neither, no maker
    // is set.
    if (configuration_.callEnvironment) {
        KWBClient::setCallEnvironmentMaker(configuration_.callEnvironment);
    } else if (configuration_.audioDevice) {
        KWBClient::setCallEnvironmentMaker([audio = configuration_.audioDevice] {
            CallEnvironment environment;
            environment.media = makeModuleMediaLayer(audio);
            return environment;
        });
    }
    KWBClient::setNetworkType(NETWORK_WIFI, 0, nullptr, nullptr, 0);
    const int result = KWBClient::initialize(&CallbackBridge::table());
    if (result != 0) {
        platform::Log::error("the IM library cannot be initialised: " + std::to_string(result));
        // initialised_ stays false on this path, so the destructor does not uninitialise a core
        // that never started.
        CallbackBridge::detach();
        return false;
    }
    initialised_ = true;
    // An address file takes precedence; the connector and file hosts are used only when no file is
    // named.
    if (!configuration_.serverAddrFile.empty()) {
        KWBClient::setServerAddrFile(configuration_.serverAddrFile.c_str(), kSdkVersion);
    } else {
        KWBClient::setServiceAddress(kSdkVersion, configuration_.connectorHost.c_str(), configuration_.connectorPort,
                                     configuration_.fileHost.c_str(), configuration_.filePort);
    }
    return true;
}

RVDeviceImplement::~RVDeviceImplement() {
    // Detaching comes first and uninitialising the core last, so the bridge is cut off and voice
    // work stopped while the core is still up.
    CallbackBridge::detach();
    voipManager_.reset();
    if (messageManager_) messageManager_->stopVoice();
    if (initialised_) KWBClient::unInitialize();
    // What the queue still holds runs against a context that no longer hands
    // anything on: every block holds the facade weakly.
}

// The first call makes 16 random bytes, 32 hex digits, and stores them in the keychain; later
// calls read the same identifier back, so the service sees one device across sign-ins.
std::string RVDeviceImplement::deviceIdentifier() {
    platform::KeychainStore& keychain = platform::KeychainStore::shared();
    if (auto kept = keychain.get(kKeychainService, kKeychainAccount)) return *kept;
    std::random_device random;
    std::vector<std::uint8_t> bytes(16);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    const std::string identifier = deviceTokenText(bytes);
    keychain.set(kKeychainService, kKeychainAccount, identifier);
    return identifier;
}

void RVDeviceImplement::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>& token) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (token.empty()) return;
    const std::string text = deviceTokenText(token);
    // Stored before the sign-in check, because onConnect() reads the token from the defaults to
    // report it once a sign-in succeeds.
    platform::NSUserDefaults::standardUserDefaults().setString(text, kDeviceTokenKey);
    if (!context_->loggedIn) return;  // reported at the next sign-in
    context_->queue().async([weak = std::weak_ptr<FacadeContext>(context_), text] {
        auto context = weak.lock();
        if (!context) return;
        context->request(
            [&text](std::uint32_t* clientNo) { return KWBClient::reportDeviceToken(clientNo, text.c_str()); },
            [](const SlotResult&) {}, [](int) {});
    });
}

void RVDeviceImplement::setDelegate(std::weak_ptr<RVDeviceDelegate> delegate) {
    VELTRONA_ASSERT_MAIN_THREAD();
    context_->setDelegate(std::move(delegate));
}

void RVDeviceImplement::login(const RVLoginInfo& given, Completion completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (auto refusal = loginRefusal(given)) {
        // Even an immediate refusal goes through the main loop, so the completion does not run
        // inside login() itself.
        onMain([completion, error = *refusal] {
            if (completion) completion(error);
        });
        return;
    }
    RVLoginInfo info = given;
    // Any mode other than 2 is sent as 1.
    if (info.mode != 2) info.mode = 1;
    context_->setAccount(*info.username);
    // deviceIdentifier() is evaluated here, on the main thread, before the block is queued. The
    // block holds the device weakly: one destroyed meanwhile sends nothing.
    context_->queue().async([weak = weak_from_this(), info, completion, deviceId = deviceIdentifier()] {
        if (auto self = weak.lock()) self->sendLogin(info, deviceId, completion);
    });
}

void RVDeviceImplement::sendLogin(const RVLoginInfo& info, const std::string& deviceId, const Completion& completion) {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    // Opened before the request goes out, so that messages arriving right after the sign-in are
    // checked against this account's versions. If it cannot be opened the sign-in goes on, and
    // messages are then delivered without a check for repeats.
    versions_.open(*info.username);
    context_->messageVersion = versions_.currentVersion();
    std::uint32_t clientNo = 0;
    const std::string secret = secretOf(info);
    const std::string timestamp = info.timestamp.value_or("");
    const int code = KWBClient::login(&clientNo, info.username->c_str(), secret.c_str(), info.appKey->c_str(),
                                      kDeviceKind, deviceId.c_str(), NETWORK_WIFI, static_cast<int>(info.mode),
                                      static_cast<int>(info.authType), timestamp.c_str());
    if (code != 0) {
        onMain([completion, code] {
            if (completion) completion(RVError{code, "请检查参数"});
        });
        return;
    }
    // The core took the new sign-in, so an earlier one still waiting is answered as cancelled
    // before its place is taken. A new sign-in refused above leaves the earlier one waiting.
    if (waitingLogin_ && waitingLogin_->completion) {
        onMain([earlier = waitingLogin_->completion] { earlier(errorFor(rvcode::CANCELLED_BY_LOGIN)); });
    }
    // The number is kept so that onConnect() can tell this sign-in's result from that of another
    // request.
    waitingLogin_ = WaitingLogin{clientNo, completion};
}

void RVDeviceImplement::logout(Completion completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    voipManager_->signOut();
    context_->queue().async([weak = weak_from_this(), completion] {
        if (auto self = weak.lock()) self->sendLogout(completion);
    });
}

// Sends the sign-out, then answers everything else that waited. The session itself ends only when
// the service confirms with kOK; after a failed sign-out the account and its store stay as they
// are.
void RVDeviceImplement::sendLogout(const Completion& completion) {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    std::uint32_t logoutNo = 0;
    context_->request(
        [&logoutNo](std::uint32_t* clientNo) {
            const int code = KWBClient::logout(clientNo);
            // request() calls this before it returns, so logoutNo is filled in by the time
            // answerSignedOut() spares the sign-out's own handler.
            logoutNo = *clientNo;
            return code;
        },
        [weak = weak_from_this(), completion](const SlotResult& result) {
            auto self = weak.lock();
            if (self && result.reason == rvfacade::kOK) self->endSession();
            onMain([completion, error = errorFor(result.reason)] {
                if (completion) completion(error);
            });
        },
        [completion](int code) {
            onMain([completion, code] {
                if (completion) completion(errorFor(code));
            });
        });
    // What waited for the signed-out account is answered now and forgotten.
    answerSignedOut(logoutNo);
    // A waiting sign-in is not among the context's kept handlers, so answerAll() does not reach it
    // and it is answered separately.
    if (waitingLogin_) {
        onMain([earlier = waitingLogin_->completion] {
            if (earlier) earlier(errorFor(rvfacade::kNotLoggedIn, "未登录到云平台"));
        });
        waitingLogin_.reset();
    }
}

void RVDeviceImplement::setPersonInfo(const RVPersonInfo& info, PersonInfoCompletion completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    context_->queue().async([weak = std::weak_ptr<FacadeContext>(context_), info, completion] {
        auto context = weak.lock();
        if (!context) return;
        // Both outcomes end here. The caller gets back the info it passed in, and the version is
        // replaced only on success by the number the service returned; after a failure it is the
        // one given.
        auto finish = [completion, info](RVError error, std::int64_t version) {
            RVPersonInfo answered = info;
            if (error.succeeded()) answered.version = version;
            onMain([completion, answered, error] {
                if (completion) completion(error, answered);
            });
        };
        context->request(
            [&info](std::uint32_t* clientNo) {
                return KWBClient::setPersonInfo(clientNo, info.nickName.c_str(), static_cast<int>(info.sex),
                                                info.birth.c_str(), info.sign.c_str());
            },
            [finish](const SlotResult& result) {
                finish(errorFor(result.reason), static_cast<std::int64_t>(result.number));
            },
            [finish](int code) { finish(errorFor(code), 0); });
    });
}

void RVDeviceImplement::getPersonInfo(const std::string& account, PersonInfoCompletion completion) {
    VELTRONA_ASSERT_MAIN_THREAD();
    callOnQueue(
        context_, [account](std::uint32_t* clientNo) { return KWBClient::getPersonInfo(clientNo, account.c_str()); },
        [completion](const RVError& error, const std::string& text) {
            // The reply text is parsed only on success; otherwise the completion gets an empty
            // profile with the error.
            if (completion) completion(error, error.succeeded() ? replymodels::personInfo(text) : RVPersonInfo{});
        });
}

// The account is emptied and the store closed, which also saves the current version. Messages that
// arrive afterwards find no open store.
void RVDeviceImplement::endSession() {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    context_->loggedIn = false;
    context_->setAccount({});
    versions_.close();
}

// With except at its default no handler is spared; sendLogout() passes its own number.
void RVDeviceImplement::answerSignedOut(std::uint32_t except) {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    const SlotResult signedOut{static_cast<std::uint32_t>(rvfacade::kNotLoggedIn), "未登录到云平台", 0};
    context_->answerAll(signedOut, except);
}

// Handles each connection event in a fixed order: session state first, then the delegate's connect
// state, then the waiting sign-in's completion, then the versions told at sign-in. kConnecting is
// only reported: it changes neither loggedIn nor the waiting sign-in.
void RVDeviceImplement::onConnect(std::uint32_t clientNo, std::uint32_t given, const std::string& text) {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    std::int64_t reason = given;
    if (reason == rvfacade::kOK && authStateIn(text) == kSessionEnded) {
        // The service ended the session (the core dropped its token and
        // closed the connection, with no new sign-in of its own): the account
        // is signed out here too, and what waited for it is answered.
        reason = rvfacade::kSignedInElsewhere;
        endSession();
        answerSignedOut();
    } else if (reason == rvfacade::kOK) {
        context_->loggedIn = true;
        const auto token = platform::NSUserDefaults::standardUserDefaults().stringForKey(kDeviceTokenKey);
        // Only while a sign-in waits: a reconnection of the same session does not report the token
        // again.
        if (token && waitingLogin_) {
            context_->request(
                [&token](std::uint32_t* number) { return KWBClient::reportDeviceToken(number, token->c_str()); },
                [](const SlotResult&) {}, [](int) {});
        }
        // Version 0 means the result named no newest message, and nothing is fetched.
        if (const std::uint64_t newest = replymodels::version(text)) syncUpTo(newest);
    } else if (reason != rvfacade::kConnecting) {
        // A lost connection clears only the flag. The account and the store stay open, so a later
        // kOK carries on from the same current version.
        context_->loggedIn = false;
    }
    const RVError error = errorFor(reason, textIn(text, "kickoffText"));
    tellDelegate(context_, [error](RVDeviceDelegate& delegate) { delegate.onConnectState(error); });
    // A number of 0 belongs to no particular request and answers whichever sign-in waits. With
    // sign-in 7 waiting, an event numbered 7 or 0 completes it and one numbered 5 does not.
    if (waitingLogin_ && reason != rvfacade::kConnecting && (clientNo == waitingLogin_->clientNo || clientNo == 0)) {
        onMain([completion = waitingLogin_->completion, error] {
            if (completion) completion(error);
        });
        waitingLogin_.reset();
    }
    // Behind the sign-in's completion, which may make its account the
    // application's current one first.
    if (reason == rvfacade::kOK) tellLoginVersions(text);
}

// Each value is told only when the result carried it, so a profile version of 0 still reaches the
// delegate while an absent one does not.
void RVDeviceImplement::tellLoginVersions(const std::string& text) {
    const replymodels::LoginVersions versions = replymodels::loginVersions(text);
    if (const auto person = versions.personVersion) {
        tellDelegate(context_, [person](RVDeviceDelegate& delegate) { delegate.onServicePersonVersion(*person); });
    }
    if (const auto client = versions.clientVersion) {
        tellDelegate(context_, [client, mode = versions.updateMode](RVDeviceDelegate& delegate) {
            delegate.onReceiveClientVersion(*client, mode);
        });
    }
}

// Fetches the messages missing between the current version and newest, one batch at a time.
// Without an open store, or while a batch is under way, it does nothing.
void RVDeviceImplement::syncUpTo(std::uint64_t newest) {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    if (!versions_.isOpen() || syncing_) return;
    if (versions_.currentVersion() == 0) {
        // A new installation starts at the service's newest message.
        versions_.raiseCurrentVersion(newest);
        context_->messageVersion = newest;
        saveVersionSoon();
        return;
    }
    const std::vector<std::uint64_t> wanted = versions_.missing(newest, kSyncBatch);
    // All versions up to newest are kept already, so only the current version has to catch up.
    if (wanted.empty()) {
        versions_.raiseCurrentVersion(newest);
        context_->messageVersion = versions_.currentVersion();
        saveVersionSoon();
        return;
    }
    std::string list;
    // Missing versions 11, 13 and 14 become "11,13,14".
    for (std::uint64_t version : wanted) list += (list.empty() ? "" : ",") + std::to_string(version);
    syncing_ = true;
    tellDelegate(context_, [](RVDeviceDelegate& delegate) { delegate.onHistoryMessageStart(); });
    context_->request([&list](std::uint32_t* clientNo) { return KWBClient::syncMessage(clientNo, list.c_str()); },
                      [weak = weak_from_this(), newest, last = wanted.back()](const SlotResult& result) {
                          auto self = weak.lock();
                          if (!self) return;
                          // Cleared before anything else, since the syncUpTo() call at the end
                          // would otherwise return at once.
                          self->syncing_ = false;
                          for (const std::string& entry : replymodels::syncEntries(result.text)) {
                              // Fetched entries join the messages pushed meanwhile, so both pass
                              // the same check for repeats. The drain runs directly here, so the
                              // messages are handed on before the completion notice.
                              self->inbox_.push_back({replymodels::version(entry), entry});
                          }
                          self->drainInbox();
                          tellDelegate(self->context_,
                                       [](RVDeviceDelegate& delegate) { delegate.onHistoryMessageCompletion(); });
                          // After a failure the current version is not moved to the end of the
                          // batch, and no further batch is asked for.
                          if (result.reason != rvfacade::kOK) return;
                          // Versions the service no longer holds are passed over.
                          self->versions_.raiseCurrentVersion(last);
                          self->saveVersionSoon();
                          // The batch was cut off by its limit; the next one starts behind last,
                          // so the rounds end when newest is reached.
                          if (last < newest) self->syncUpTo(newest);
                      },
                      [this](int) { syncing_ = false; });
}

void RVDeviceImplement::onMessage(std::uint64_t version, std::string text) {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    inbox_.push_back({version, std::move(text)});
    // One drain is queued for a whole burst: messages that arrive before it runs join the same
    // batch and share one commit and one delegate call.
    if (drainQueued_) return;
    drainQueued_ = true;
    context_->queue().async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->drainInbox();
    });
}

void RVDeviceImplement::drainInbox() {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    drainQueued_ = false;
    std::vector<Received> batch;
    // Swapping empties the inbox first. A drain that was queued before a direct call then finds
    // nothing and returns.
    batch.swap(inbox_);
    if (batch.empty()) return;
    std::vector<bool> fresh;
    if (versions_.isOpen()) {
        std::vector<std::uint64_t> numbers;
        numbers.reserve(batch.size());
        for (const Received& received : batch) numbers.push_back(received.version);
        // fresh has one entry for each batch entry, in the same order. It stays empty without a
        // store, so isOpen() has to be tested before fresh[i] is read.
        fresh = versions_.keep(numbers);
    }
    std::uint64_t newest = 0;
    std::vector<std::shared_ptr<RVMessage>> messages;
    const std::string account = context_->account();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::uint64_t version = batch[i].version;
        // Version 0 marks a message without a number and is always handed out; otherwise the
        // second such message would count as a repeat of the first.
        if (versions_.isOpen() && version != 0 && !fresh[i]) continue;  // delivered already
        newest = std::max(newest, version);
        handOut(batch[i].text, account, messages);
    }
    deliver(std::move(messages));
    // Raised only after deliver() has passed the batch on, and never lowered by an older batch.
    if (newest > context_->messageVersion) context_->messageVersion = newest;
    versions_.raiseCurrentVersion(newest);
    saveVersionSoon();
}

// Puts the write behind the work already on the queue, so several raises in a row cost one write.
void RVDeviceImplement::saveVersionSoon() {
    VELTRONA_ASSERT_ON_QUEUE(context_->queue());
    if (saveQueued_) return;
    saveQueued_ = true;
    context_->queue().async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the early return below, so that the waiting drain can queue a save of its
        // own.
        self->saveQueued_ = false;
        const auto now = std::chrono::steady_clock::now();
        // A drain queued meanwhile saves after itself.
        if (self->drainQueued_ && now - self->lastSave_ < std::chrono::seconds(1)) return;
        self->versions_.saveCurrentVersion();
        self->lastSave_ = now;
    });
}

void RVDeviceImplement::handOut(const std::string& text, const std::string& account,
                                std::vector<std::shared_ptr<RVMessage>>& messages) {
    replymodels::ReceivedModel model = replymodels::received(text, account);
    if (auto* notice = std::get_if<std::shared_ptr<RVGroupNoticeMessage>>(&model)) {
        if (*notice) {
            // Messages gathered so far go out before the notice to keep the order of arrival:
            // message A, notice N, message B reach the delegate as A, N, B. The exchange leaves
            // the list empty for what follows.
            deliver(std::exchange(messages, {}));
            tellDelegate(context_, [notice = *notice](RVDeviceDelegate& delegate) {
                delegate.onReceiveGroupNoticeMessage(notice);
            });
        }
        return;
    }
    if (auto& message = std::get<std::shared_ptr<RVMessage>>(model)) {
        messages.push_back(std::move(message));
    } else {
        platform::Log::warning("a received message of an unknown kind is dropped");
    }
}

// The core's word of a newer version takes the same path as the one in a sign-in result.
void RVDeviceImplement::onMessageVersion(std::uint64_t version) { syncUpTo(version); }

// Desk messages skip the inbox and the version store, so they are not checked for repeats and do
// not move the current version. One that cannot be read as a message is dropped.
void RVDeviceImplement::onDeskMessage(std::uint64_t, const std::string& text) {
    if (auto message = replymodels::message(text, context_->account())) deliver({message});
}

void RVDeviceImplement::onDeskCommand(std::uint32_t event, const std::string& text) {
    tellDelegate(context_, [command = replymodels::deskCommand(event, text)](RVDeviceDelegate& delegate) {
        delegate.onReceiveDeskCommand(command);
    });
}

// An empty list is not reported, so callers may pass on whatever they gathered.
void RVDeviceImplement::deliver(std::vector<std::shared_ptr<RVMessage>> messages) {
    if (messages.empty()) return;
    tellDelegate(context_, [messages = std::move(messages)](RVDeviceDelegate& delegate) {
        delegate.onReceiveMessages(messages);
    });
}

// start() makes the managers before it attaches the bridge, so the manager exists when the first
// notice arrives.
void RVDeviceImplement::onMeetingNotice(std::uint32_t kind, const std::string& text) {
    meetingManager_->onNotice(kind, text);
}

void RVDeviceImplement::onCallSignal(const CallSignal& signal) { voipManager_->onCallSignal(signal); }

void RVDeviceImplement::onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) {
    messageManager_->onFileProgress(clientNo, done, total);
}
