/*
 * Turns the callbacks of the IM facade into stored rows, account state and posted notifications.
 * What arrives is written first and announced last, so an observer that reads the database finds
 * what it is told about. Before storing, followSignedInAccount makes sure the right account's
 * database is open. The open conversation's id goes along with incoming messages so that their
 * session stays read. The profile version reported by the service leads either to a request for
 * input or to a fetch whose answer comes later.
 */
#include "messaging/DeviceDelegateHelper.h"

#include "app/core/UserInfo.h"
#include "app/core/parsers/JsonValue.h"
#include "messaging/ClientVersion.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/DeviceDBHelper.h"
#include "messaging/MessageSounds.h"
#include "messaging/MessagingNotifications.h"
#include "messaging/PatientDB.h"
#include "platform/audio/AudioServices.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"

#include <set>

namespace {

// The object travels as std::any, which gives its value back only for the exact type put in, here
// for example std::shared_ptr<RVMessage>; changing an argument's type at a call below breaks its
// observers.
void post(const char* name, std::any object = {}) {
    platform::NSNotificationCenter::defaultCenter().postNotificationName(name, std::move(object));
}

// The sender's profile as the sending application puts it in the user data:
// {"head_url", "user_name", "user_id", "telephone"}. False when the message
// carries none.
bool cacheSenderProfile(const RVMessage& message) {
    if (message.userData.empty() || message.from.empty()) return false;
    const JsonValue data = JsonValue::parse(message.userData);
    // A profile without a name counts as none, so the caller goes on looking in the sender's older
    // messages.
    if (data.kind() != JsonValue::Kind::Object || data["user_name"].kind() == JsonValue::Kind::Null) return false;
    PatientDB::openPatientDB(message.from, data["user_name"].stringValue(), data["head_url"].stringValue(),
                             data["telephone"].stringValue(), data["user_id"].stringValue());
    return true;
}

// The profile of the signed-in account as the service holds it, stored for
// that account unless another one signed in meanwhile; a failed fetch leaves
// the stored profile as it was.
void fetchProfile(std::uint64_t reported) {
    const std::optional<std::string> account = DemoGlobalClass::sharedInstance().userName();
    const std::shared_ptr<RVDevice> device = RVDevice::sharedInstance();
    if (!account || account->empty() || !device) return;
    // The account is captured by value because another one may sign in before the answer comes;
    // the comparison in the callback then drops the answer.
    device->getPersonInfo(*account, [account, reported](const RVError& error, const RVPersonInfo& info) {
        DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
        if (!error.succeeded()) {
            platform::Log::warning("the profile could not be fetched: " + std::to_string(error.errorCode));
            return;
        }
        if (global.userName() != account) return;
        global.setNickName(info.nickName);
        global.setSex(info.sex);
        global.setBirth(info.birth);
        global.setSign(info.sign);
        // An answer without a version takes the reported one: with 7 reported and 0 in the answer,
        // 7 is stored, and the next report of 7 fetches nothing.
        global.setDataVersion(info.version > 0 ? static_cast<std::uint64_t>(info.version) : reported);
    });
}

}  // namespace

const std::shared_ptr<DeviceDelegateHelper>& DeviceDelegateHelper::sharedInstance() {
    static const std::shared_ptr<DeviceDelegateHelper> instance = std::make_shared<DeviceDelegateHelper>();
    return instance;
}

void DeviceDelegateHelper::followSignedInAccount() {
    // The console account wins whenever it is set; set to an empty text it does not fall back to
    // voipAccount, and nothing is opened.
    auto account = consoleAccount_ ? consoleAccount_ : UserInfo::sharedInstance().voipAccount();
    if (!account || account->empty()) return;
    // Opening loads the sessions anew, so it is done just for a different account; with no
    // database open the optional is empty and differs too.
    if (DeviceDBHelper::sharedInstance().account() != account)
        DeviceDBHelper::sharedInstance().openDataBasePath(*account);
}

void DeviceDelegateHelper::onConnectState(const RVError& error) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (error.errorCode == 200) followSignedInAccount();
    post(KNOTIFICATION_onConnected, error);
}

void DeviceDelegateHelper::onReceiveMessage(const std::shared_ptr<RVMessage>& message) {
    onReceiveMessages({message});
}

void DeviceDelegateHelper::onReceiveMessages(const std::vector<std::shared_ptr<RVMessage>>& messages) {
    VELTRONA_ASSERT_MAIN_THREAD();
    std::vector<std::shared_ptr<RVMessage>> received;
    received.reserve(messages.size());
    for (const auto& message : messages) {
        if (!message) continue;
        // A conversation is named after the other side: a group message from "a" to "g1" belongs
        // to "g1", a direct one from "a" belongs to "a".
        if (message->sessionId.empty()) message->sessionId = message->isGroup ? message->to : message->from;
        message->messageState = RVMessage::kReceived;
        received.push_back(message);
    }
    if (received.empty()) return;
    followSignedInAccount();
    DeviceDBHelper::sharedInstance().addMessages(received, sessionId_);
    // The profile of a sender's newest message that carries one is the one kept.
    std::set<std::string> cached;
    // Walks from the back, taking the batch as oldest first. A sender is marked as done only once
    // a profile was found: if the last message of "a" has none, the one before it is tried.
    for (auto message = received.rbegin(); message != received.rend(); ++message)
        if (!cached.contains((*message)->from) && cacheSenderProfile(**message)) cached.insert((*message)->from);
    MessageSounds::shared().play(MessageSounds::Sound::Received);
    if (DemoGlobalClass::sharedInstance().isMessageShake())
        platform::AudioServicesPlaySystemSound(platform::kSystemSoundID_Vibrate);
    for (const auto& message : received) post(KNOTIFICATION_onMesssageChanged, message);
}

void DeviceDelegateHelper::onReceiveGroupNoticeMessage(const std::shared_ptr<RVGroupNoticeMessage>& notice) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (!notice) return;
    followSignedInAccount();
    DeviceDBHelper::sharedInstance().addGroupNotice(notice);
    post(KNOTIFICATION_onReceivedGroupNotice, notice);
}

void DeviceDelegateHelper::onHistoryMessageStart() { post(KNOTIFICATION_haveHistoryMessage); }

void DeviceDelegateHelper::onHistoryMessageCompletion() { post(KNOTIFICATION_HistoryMessageCompletion); }

void DeviceDelegateHelper::onRecordingAmplitude(double level) { post(KNOTIFICATION_onRecordingAmplitude, level); }

void DeviceDelegateHelper::onServicePersonVersion(std::uint64_t version) {
    VELTRONA_ASSERT_MAIN_THREAD();
    DemoGlobalClass& global = DemoGlobalClass::sharedInstance();
    // With version 3 stored, a report of 5 fetches, while 3 or 0 does nothing. The flag is set
    // before the post so that observers already see it.
    if (version == 0 && !global.hasDataVersion()) {
        global.setIsNeedSetData(true);
        post(KNOTIFICATION_needInputName);
    } else if (version > global.dataVersion()) {
        fetchProfile(version);
    }
}

void DeviceDelegateHelper::onReceiveClientVersion(const std::string& version, std::int64_t) {
    VELTRONA_ASSERT_MAIN_THREAD();
    if (isNewerClientVersion(version, kClientVersion)) DemoGlobalClass::sharedInstance().setIsNeedUpdate(true);
}
