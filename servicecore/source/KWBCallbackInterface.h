/*
 * Declares a plain table of function pointers through which results and pushes travel back to the
 * application. During initialize, KWBClient.cpp reads the slots one by one and wraps those that
 * are set into the core's own callback entries, so the struct itself need not outlive that call.
 * Slots that start with clientNo and reason report how a request went, while the others carry
 * pushes, progress or call events.
 */
#pragma once
// The application's table of callback functions: every result and push of
// the IM/VoIP service reaches the application through one of these 55 slots.
// initialize() copies the table; a null slot is not wanted. Texts are valid
// only during the call; reason 200 is success.

#include <cstdint>

// The order of the slots is part of the interface. An application built against this layout fills
// them by position, so moving or inserting one shifts those after it until the application is
// rebuilt.
struct KWBCallbackInterface {
    // Goes to the trace callback and the media trace instead of the core's table. It is registered
    // before the core is made, so lines can arrive while initialize is still running.
    void (*onPrintLog)(const char* line);
    void (*onConnect)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onLogOut)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onReportDevice)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onSetPersonInfo)(std::uint32_t clientNo, std::uint32_t reason, std::uint64_t version);
    void (*onGetPersonInfo)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onSendMessage)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onReceiveMessage)(std::uint64_t version, const char* json);
    void (*onReceiveMessageVersion)(std::uint64_t version);
    // The one slot that returns something: the application writes its answer through the pointer
    // before it comes back.
    void (*onGetMessageVersion)(std::uint64_t* version);
    void (*onSyncMessage)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onUploadFile)(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t offset);
    // When this returns, onReceiveServerEnableTrace is called with enable 0, whatever the reason
    // was.
    void (*onUploadLogFile)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onDownloadFile)(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t offset);
    void (*onDownloadServerFile)(std::uint32_t clientNo, std::uint32_t reason, std::uint32_t offset);
    void (*onFileProgress)(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total);
    // Also called after a log upload, then with enable 0 and the level, policy and deadline last
    // kept by setTraceFlag. If that was never called, they are 0, -1 and -1.
    void (*onReceiveServerEnableTrace)(std::uint32_t enable, std::int32_t level, std::int32_t policy,
                                       std::int64_t deadline);
    void (*onChoiceLvsIP)(const char* host, std::int32_t port);
    void (*onCreateGroup)(std::uint32_t clientNo, std::uint32_t reason, const char* groupId);
    void (*onDismissGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onQuitGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onJoinGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onReplyRequestJoinGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onInviteJoinGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onReplyInviteJoinGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onQueryOwnGroup)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onQueryGroupDetail)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onModifyGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onSearchPublicGroup)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onQueryGroupMember)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onDeleteGroupMember)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onQueryGroupMemberCard)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onModifyGroupMemberCard)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onForbidMemberSpeakGroup)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onSetGroupMessageRule)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onSendZkqMessage)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onReceiveZkqMessage)(std::uint64_t version, const char* json);
    void (*onReceiveZkqCmdMessage)(std::uint32_t event, const char* json);
    void (*onMakeCallBack)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onIncomingCallReceived)(std::int32_t callType, const char* callId, const char* caller);
    void (*onCallProceeding)(const char* callId);
    void (*onCallAlerting)(const char* callId);
    void (*onCallAnswered)(const char* callId);
    void (*onCallReleased)(const char* callId, std::uint32_t reason);
    void (*onDtmfReceived)(const char* callId, char digit);
    // Never called by the core: the size of a received picture only sets
    // its call's receive codec.
    void (*onRemoteVideoRatioChanged)(const char* callId, std::int32_t width, std::int32_t height,
                                      std::int32_t conference);
    void (*onReceiveMultimediaMeetingMessage)(std::uint32_t kind, const char* json);
    void (*onCreateMultimediaMeeting)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onQueryMeetingMembers)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onDismissMultiMediaMeeting)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onQueryMultiMediaMeetings)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onDeleteMemberMultiMediaMeeting)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onInviteJoinVoiceMultiMediaMeeting)(std::uint32_t clientNo, std::uint32_t reason);
    void (*onCreateInterphoneMeeting)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
    void (*onControlInterphoneMic)(std::uint32_t clientNo, std::uint32_t reason, const char* json);
};

// With 8-byte pointers the table takes 55 * 8 = 440 bytes. A new slot needs this number raised and
// a line in coreTable of KWBClient.cpp, or nothing will call it.
static_assert(sizeof(KWBCallbackInterface) == 55 * sizeof(void*), "one pointer per slot");
