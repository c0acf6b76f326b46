#pragma once
// The names of the messaging notifications of the default notification
// centre, with what their object and user info carry.

// Object: the RVError of the new state (100 connecting, 200 connected, or
// the failure).
inline constexpr const char* KNOTIFICATION_onConnected = "KNOTIFICATION_onConnected";
// Object: the std::shared_ptr<RVMessage> stored, sent or received.
inline constexpr const char* KNOTIFICATION_onMesssageChanged = "KNOTIFICATION_onMesssageChanged";
// Object: the std::shared_ptr<RVGroupNoticeMessage> stored.
inline constexpr const char* KNOTIFICATION_onReceivedGroupNotice = "KNOTIFICATION_onReceivedGroupNotice";
// No object: messages kept while away are being fetched, and done.
inline constexpr const char* KNOTIFICATION_haveHistoryMessage = "KNOTIFICATION_haveHistoryMessage";
inline constexpr const char* KNOTIFICATION_HistoryMessageCompletion = "KNOTIFICATION_HistoryMessageCompletion";
// No object: the profile of the IM account has to be entered.
inline constexpr const char* KNOTIFICATION_needInputName = "KNOTIFICATION_needInputName";
// Object: the recording level as a double.
inline constexpr const char* KNOTIFICATION_onRecordingAmplitude = "KNOTIFICATION_onRecordingAmplitude";
// Object: the VoIP call of a call event.
inline constexpr const char* KNOTIFICATION_onCallEvent = "KNOTIFICATION_onCallEvent";
// Meeting notices. Object: the RVInterphoneMeetingMsg (kinds 201 to 206;
// the invitation list of DemoGlobalClass already changed), and the
// RVMultiVoiceMeetingMsg (kinds 301 to 306), both by value.
inline constexpr const char* KNOTIFICATION_onReceiveInterphoneMeetingMsg =
    "KNOTIFICATION_onReceiveInterphoneMeetingMsg";
inline constexpr const char* KNOTIFICATION_onReceiveMultiVoiceMeetingMsg =
    "KNOTIFICATION_onReceiveMultiVoiceMeetingMsg";
// User info kerrorkey (RVError) and kmessagekey (std::shared_ptr<RVMessage>).
inline constexpr const char* KNOTIFICATION_SendMessageCompletion = "KNOTIFICATION_SendMessageCompletion";
inline constexpr const char* KNOTIFICATION_DownloadMessageCompletion = "KNOTIFICATION_DownloadMessageCompletion";
inline constexpr const char* KErrorKey = "kerrorkey";
inline constexpr const char* KMessageKey = "kmessagekey";
// Object: the id (std::string) of a conversation deleted locally.
inline constexpr const char* KNotification_DeleteLocalSessionMessage = "KNotification_DeleteLocalSessionMessage";
// Object: the id (std::string) of a group whose name or settings changed, or none.
inline constexpr const char* KNotice_ReloadSessionGroup = "KNotice_ReloadSessionGroup";
// No object: the conversation lists reload from the local IM database.
inline constexpr const char* KNotice_MainViewDidAppear = "mainviewdidappear";
