#pragma once
// The flat function interface of the IM/VoIP client library: plain functions
// that the object-oriented facade calls for every operation. Request
// functions return only whether the request was accepted (0) or an error code;
// their result arrives later through the callback table, with the client
// number written back through the first argument (0 asks for a fresh one).
// Every function that needs the core answers 171003 before initialize().
//
// Every function may be called from any thread. A call that needs the core
// holds it until it returns, so unInitialize() on another thread waits for
// the calls in progress and the calls after it answer 171003.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "servicecore/source/CoreCallbacks.h"
#include "servicecore/source/FileCredentials.h"
#include "servicecore/source/KWBCallbackInterface.h"
#include "servicecore/source/call/CallActionInterface.h"

class DravikCore;
struct CallEnvironment;

namespace KWBClient {

// 0; 171002 without a table; 171000 when already initialised; 171001 when
// the core cannot be created.
int initialize(const KWBCallbackInterface* callbacks);
// 0 or 171003. Logs out first when a login is wanted.
int unInitialize();
const char* getVersion();

// Trace switch and its settings; they stay in force across initialisations.
// The media log goes beside the trace file ("rvmediaConsole.log").
void setTraceFlag(int enabled, const char* path, int level, const char* crashLogPath, const char* furtherText,
                  int uploadPolicy, std::int64_t deadline);
// The text scrambled with the key into out (at least the text's length + 9
// bytes): the length written, or 171030 for a missing argument or short buffer.
int encryptData(std::uint8_t* out, int outSize, const char* text, const char* key);

// 0; connector address and SDK version of the logins, and the file server;
// both join the server address list.
int setServiceAddress(const char* sdkVersion, const char* connectorHost, int connectorPort, const char* fileHost,
                      int filePort);
// Loads the server address list "ServerAddr.xml" and chooses a connector, a
// load balancer and a file server: 0, 171030, 171031 (the list in use stays).
int setServerAddrFile(const char* path, const char* sdkVersion);
void setNetworkType(int networkType, int subType, const char* localIp, const char* netId, int forceReconnect);
void appEnterBackground();
// The private cloud's company id and password: from now on the log upload,
// the speed-measurement result upload and the server address list's
// download sign with them, and so do attachments sent with privateCloud().
// Both texts must be given (an empty one counts), else nothing changes. They
// stay in force across initialisations; no core needed.
void setPrivateCloud(const char* companyId, const char* companyPassword);
// The company id and password in force: the private cloud's, else those of
// the settings.
CompanyCredentials privateCloud();
int setEncryptEnabled(int enabled);

// Auth types: 1 token (signature made here), 3 password, 4 caller-made
// signature with its timestamp. Modes: 1 a login the user starts, 2 one that
// continues a session.
int login(std::uint32_t* clientNo, const char* userName, const char* secret, const char* appId, int deviceKind,
          const char* deviceId, int networkType, int mode, int authType, const char* timestamp);
int logout(std::uint32_t* clientNo);
int sendTextMessage(std::uint32_t* clientNo, std::uint32_t msgType, const char* receiver, const char* content,
                    const char* userData, const char* fileName);
int syncMessage(std::uint32_t* clientNo, const char* versions);
// A message's attachment up to the file server (url null: its default
// path); a file message (type 6) goes up compressed. The result arrives
// through onUploadFile, progress through onFileProgress.
int sendMediaMessage(std::uint32_t* clientNo, const char* url, const char* token, const char* companyId,
                     const char* companyPassword, const char* localPath, const char* receiver, const char* userData,
                     std::uint32_t msgType, std::uint32_t offset, std::uint32_t channelType);
// An attachment down to localPath, resuming at offset when not 0; the
// result arrives through onDownloadFile.
int downloadFile(std::uint32_t* clientNo, const char* url, const char* token, const char* localPath,
                 std::uint32_t offset, std::uint32_t msgType);

// Profile and device. The position is in thousandths of a degree; below 0
// it is not sent. reportDeviceInfo first takes the position as the device's
// (setGeographical).
int reportDeviceInfo(std::uint32_t* clientNo, const char* agent, const char* macAddress, const char* imsi,
                     const char* phoneNumber, const char* deviceToken, int latitude, int longitude);
int reportDeviceToken(std::uint32_t* clientNo, const char* token);
int setPersonInfo(std::uint32_t* clientNo, const char* nickname, int sex, const char* birth, const char* sign);
int getPersonInfo(std::uint32_t* clientNo, const char* account);
// The device's position in degrees, kept for the speed-test reports; no
// core needed.
void setGeographical(double latitude, double longitude);
using Position = GeoPosition;
Position geographical();

// The customer-service desk: event 1 starts a consultation with the account,
// 2 finishes it, 3 sends it the content.
int sendZkqMessage(std::uint32_t* clientNo, std::uint32_t event, const char* account, const char* content);

// Groups. Member arrays hold count accounts followed by a null pointer.
int createGroup(std::uint32_t* clientNo, const char* name, std::uint32_t type, const char* province, const char* city,
                std::uint32_t scope, const char* declared, std::uint32_t permission, std::uint32_t mode,
                const char* groupDomain);
int dismissGroup(std::uint32_t* clientNo, const char* groupId);
int quitGroup(std::uint32_t* clientNo, const char* groupId);
int joinGroup(std::uint32_t* clientNo, const char* groupId, const char* declared);
int replyRequestJoinGroup(std::uint32_t* clientNo, const char* groupId, const char* member, std::uint32_t confirm);
int inviteJoinGroup(std::uint32_t* clientNo, const char* groupId, const char* declared, const char* const* members,
                    int count, std::uint32_t confirm);
int replyInviteJoinGroup(std::uint32_t* clientNo, const char* groupId, const char* inviter, std::uint32_t confirm);
int queryOwnGroup(std::uint32_t* clientNo, const char* borderGroupId, std::uint32_t pageSize);
int queryGroupDetail(std::uint32_t* clientNo, const char* groupId);
int modifyGroup(std::uint32_t* clientNo, const char* groupId, const char* name, std::uint32_t type,
                const char* province, const char* city, std::uint32_t scope, const char* declared,
                std::uint32_t permission);
int searchPublicGroups(std::uint32_t* clientNo, std::uint32_t searchType, const char* keywords);
int queryGroupMembers(std::uint32_t* clientNo, const char* groupId, const char* borderMember, std::uint32_t pageSize);
int deleteGroupMember(std::uint32_t* clientNo, const char* groupId, const char* member);
int queryGroupMemberCard(std::uint32_t* clientNo, const char* groupId, const char* member);
int modifyGroupMemberCard(std::uint32_t* clientNo, const char* member, const char* display, const char* phone,
                          const char* mail, const char* remark, const char* groupId);
int forbidMemberSpeakGroup(std::uint32_t* clientNo, const char* groupId, const char* member, std::uint32_t forbidState);
int setGroupMessageRule(std::uint32_t* clientNo, const char* groupId, std::uint32_t notice, std::uint32_t applePush);

// Meetings, intercoms and the server call-back. Flags count by their lowest
// bit; member arrays hold count entries followed by a null pointer.
int createMultimediaMeeting(std::uint32_t* clientNo, std::uint32_t meetingType, const char* roomName,
                            const char* password, const char* keywords, std::uint32_t voiceMode, std::uint32_t square,
                            int autoClose, int autoDelete);
// Meeting type 3 asks for an intercom's members.
int queryMeetingMembers(std::uint32_t* clientNo, std::uint32_t meetingType, const char* roomId);
int dismissMultiMediaMeeting(std::uint32_t* clientNo, std::uint32_t meetingType, const char* meetingId);
int queryMultiMediaMeetings(std::uint32_t* clientNo, std::uint32_t meetingType, const char* keywords);
int inviteJoinMultiMediaMeeting(std::uint32_t* clientNo, const char* roomId, int landLine, const char* const* members,
                                int count, int speak, int listen, const char* displayNumber);
int deleteMemberMultiMediaMeeting(std::uint32_t* clientNo, std::uint32_t meetingType, const char* meetingId,
                                  const char* member, int voipAccount);
int createInterphoneMeeting(std::uint32_t* clientNo, const char* const* members, int count);
int controlInterphoneMic(std::uint32_t* clientNo, int take, const char* interphoneId);
// The two last numbers are taken and go into no field of the request.
int makeCallBack(std::uint32_t* clientNo, const char* caller, const char* called, const char* callerDisplay,
                 const char* calledDisplay, int furtherNumber, int secondFurtherNumber);

// Calls, through the call layer. makeCall writes the new call's id (kept
// until the next makeCall); releaseCall ends a call in any phase: it refuses
// an incoming call that rings and cancels an outgoing one.
int makeCall(const char** callId, int callType, const char* called);
int acceptCall(const char* callId, int callType);
int alertingCall(const char* callId);
int releaseCall(const char* callId, int reason);
int sendDTMF(const char* callId, char digit);

// Media of calls. Without a core the getters answer 0 (getCurrentCall null)
// and the rest 171003; a missing out argument gives 171500.
int setVideoView(std::shared_ptr<platform::UIView> remoteView, std::shared_ptr<platform::UIView> localView);
// The camera count, the cameras copied out.
int getCameraInfo(std::vector<CameraInfo>* cameras);
int selectCamera(int cameraIndex, int capabilityIndex, int frameRate, int rotation, int force);
// The id of the call made last while it lasts (kept until the next call of
// this function), else null.
const char* getCurrentCall();
int enableLoudSpeaker(int enable);
int getLoudSpeakerStatus();
int setMute(int mute);
int getMuteStatus();
int setAudioConfigEnabled(int type, int enabled, int mode);
int getAudioConfigEnabled(int type, int* enabled, int* mode);
int setCodecEnabled(int type, int enabled);
int getCodecEnabled(int type);
int getCallStatistics(const char* callId, int video, MediaStatisticsInfo* statistics);
void setVideoBitRates(int bitRate);
int getNetworkStatistic(const char* callId, std::int64_t* durationSeconds, std::int64_t* cellularSent,
                        std::int64_t* cellularReceived, std::int64_t* wifiSent, std::int64_t* wifiReceived);
void setCallControlFlag(int flag);
int setUserData(int type, const char* text);
int getUserData(int type, char* buffer, int size);

// What the next initialize gives its core's call layer; an empty maker
// restores the default (the media layer over this build's engines on a
// stand-in audio device, and the steady clock).
void setCallEnvironmentMaker(std::function<CallEnvironment()> maker);

// The voice-message encoder of the media layer; no core needed. Frames are
// encoded at 4.75 kbit/s.
int amrEncoderInit();
int amrEncoderUninit();
int amrEncoderSetMode(int mode);
int amrEncode(const std::int16_t* samples, int sampleCount, std::uint8_t* out, int outSize);

// The core while initialised, else null; valid only while nothing
// uninitialises (tests and tools).
DravikCore* core();

}  // namespace KWBClient
