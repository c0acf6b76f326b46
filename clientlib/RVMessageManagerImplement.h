#pragma once
// The message manager: sending and downloading messages, the
// customer-service desk, voice notes, and the group calls (RVGroupManager).
// Every call is made on the main thread; every completion runs once on the
// main loop. Arguments are checked before any request: a refusal completes
// about half a second later, as does a request the core refuses, with the
// error alone (the completion's other arguments empty).

#include "clientlib/FacadeContext.h"
#include "clientlib/RVGroup.h"
#include "clientlib/RVMessage.h"
#include "clientlib/VoiceNotes.h"
#include "platform/audio/AudioDevice.h"
#include "platform/foundation/MainLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Declares an abstract interface for group requests and the one class here that implements it,
// which also carries messages, agent consultations and voice notes. Results come back through the
// typed completions, not through return values. The private call() takes a request to the queue
// and brings its reply back to the main loop. Two kinds of state live side by side: the recorder,
// the player, the recording fields and the timers serve voice notes, while progress_ belongs to
// the queue, where onFileProgress() arrives. An instance must be owned by a shared_ptr, since the
// class hands out pointers to itself.
class RVGroupManager {
public:
    using GroupCompletion = std::function<void(const RVError&, const std::shared_ptr<RVGroup>&)>;
    using GroupsCompletion = std::function<void(const RVError&, const std::vector<RVGroup>&)>;
    using IdCompletion = std::function<void(const RVError&, const std::string& groupId)>;
    using MemberCompletion = std::function<void(const RVError&, const std::string& groupId, const std::string& member)>;
    using MembersCompletion =
        std::function<void(const RVError&, const std::string& groupId, const std::vector<RVGroupMember>&)>;
    using InviteCompletion =
        std::function<void(const RVError&, const std::string& groupId, const std::vector<std::string>&)>;
    using CardCompletion = std::function<void(const RVError&, const std::shared_ptr<RVGroupMember>&)>;

    // Virtual so that an implementation held by a pointer to this interface is destroyed whole,
    // with its own members.
    virtual ~RVGroupManager() = default;
    virtual void createGroup(const std::shared_ptr<RVGroup>& group, GroupCompletion completion) = 0;
    virtual void modifyGroup(const std::shared_ptr<RVGroup>& group, GroupCompletion completion) = 0;
    // On a refusal the group pointer is empty, so a completion must look at the error before it
    // touches the group.
    virtual void getGroupDetail(const std::string& groupId, GroupCompletion completion) = 0;
    virtual void queryGroupMembers(const std::string& groupId, MembersCompletion completion) = 0;
    virtual void deleteGroupMember(const std::string& groupId, const std::string& member,
                                   MemberCompletion completion) = 0;
    virtual void forbidMemberSpeakStatus(const std::string& groupId, const std::string& member,
                                         std::uint32_t speakStatus, MemberCompletion completion) = 0;
    // A refusal brings an empty groupId: a refused deleteGroup("g1") completes with "" and not
    // "g1". A caller with several requests under way has to capture the id in its completion to
    // tell which one was refused.
    virtual void deleteGroup(const std::string& groupId, IdCompletion completion) = 0;
    virtual void quitGroup(const std::string& groupId, IdCompletion completion) = 0;
    virtual void setGroupMessageOption(const RVGroupOption& option, IdCompletion completion) = 0;
    virtual void inviteJoinGroup(const std::string& groupId, const std::string& reason,
                                 const std::vector<std::string>& members, std::uint32_t confirm,
                                 InviteCompletion completion) = 0;
    virtual void searchPublicGroups(const RVGroupMatch& match, GroupsCompletion completion) = 0;
    virtual void joinGroup(const std::string& groupId, const std::string& reason, IdCompletion completion) = 0;
    virtual void queryOwnGroups(GroupsCompletion completion) = 0;
    // The completion hands back the groups alone, with no border for a following page and no sign
    // of whether more remain; a caller that pages by itself has to keep track of that.
    virtual void queryOwnGroupsWithBoarder(const std::string& border, std::uint32_t pageSize,
                                           GroupsCompletion completion) = 0;
    virtual void ackJoinGroupRequest(const std::string& groupId, const std::string& member, std::uint32_t ackType,
                                     MemberCompletion completion) = 0;
    virtual void ackInviteJoinGroupRequest(const std::string& groupId, const std::string& invitor,
                                           std::uint32_t ackType, IdCompletion completion) = 0;
    // Takes the member first and the group second, the reverse of deleteGroupMember() and the
    // other calls that name both. Both are plain strings, so swapped arguments compile without a
    // word from the compiler.
    virtual void queryMemberCard(const std::string& member, const std::string& groupId, CardCompletion completion) = 0;
};

class RVMessageManagerImplement : public RVGroupManager,
                                  public std::enable_shared_from_this<RVMessageManagerImplement> {
public:
    using MessageCompletion = std::function<void(const RVError&, const std::shared_ptr<RVMessage>&)>;
    using Progress = std::function<void(double fraction)>;
    using AgentCompletion = std::function<void(const RVError&, const std::string& agent)>;
    using VoiceCompletion = std::function<void(const RVError&, const std::shared_ptr<RVVoiceMessageBody>&)>;
    using Completion = std::function<void(const RVError&)>;

    static constexpr std::size_t kMaxTextCharacters = 2048;
    // Unsigned and 32 bits wide like the pageSize parameter of queryOwnGroupsWithBoarder(), so it
    // can be passed there without a conversion.
    static constexpr std::uint32_t kGroupPageSize = 20;

    RVMessageManagerImplement(std::shared_ptr<FacadeContext> context, std::shared_ptr<platform::AudioDevice> audio);

    // A text body goes as a text, a voice, video, image or file body as its
    // attachment's upload; the message's state becomes 0 or -1.
    void sendMessage(const std::shared_ptr<RVMessage>& message, MessageCompletion completion);
    // The same through the customer-service desk (texts only).
    void sendDeskMessage(const std::shared_ptr<RVMessage>& message, MessageCompletion completion);
    // Two callbacks with different lives: progress may run many times with a fraction, the
    // completion once at the end. The fraction's raw figures come in through onFileProgress() as
    // two byte or unit counts, done and total, under the request's client number.
    void downloadMediaMessage(const std::shared_ptr<RVMessage>& message, Progress progress,
                              MessageCompletion completion);
    void startConsultationWithAgent(const std::string& agent, AgentCompletion completion);
    void finishConsultationWithAgent(const std::string& agent, AgentCompletion completion);

    void startVoiceRecording(const std::shared_ptr<RVVoiceMessageBody>& body, VoiceCompletion completion);
    // Start and stop each take a completion of their own, and recordingCompletion_ holds one
    // between calls. A change to either method has to keep both callers answered, and each once.
    void stopVoiceRecording(VoiceCompletion completion);
    void playVoiceMessage(const std::shared_ptr<RVVoiceMessageBody>& body, Completion completion);
    void stopPlayingVoiceMessage();
    bool isRecording() const { return recorder_.isRecording(); }
    // Ends recording and playback without completions (the facade is going).
    void stopVoice();

    // Groups.
    void createGroup(const std::shared_ptr<RVGroup>& group, GroupCompletion completion) override;
    // Every group method is marked override, so a signature changed here and not in
    // RVGroupManager, or the other way round, fails to compile instead of quietly becoming a
    // second, unrelated method.
    void modifyGroup(const std::shared_ptr<RVGroup>& group, GroupCompletion completion) override;
    void getGroupDetail(const std::string& groupId, GroupCompletion completion) override;
    void queryGroupMembers(const std::string& groupId, MembersCompletion completion) override;
    void deleteGroupMember(const std::string& groupId, const std::string& member, MemberCompletion completion) override;
    void forbidMemberSpeakStatus(const std::string& groupId, const std::string& member, std::uint32_t speakStatus,
                                 MemberCompletion completion) override;
    void deleteGroup(const std::string& groupId, IdCompletion completion) override;
    void quitGroup(const std::string& groupId, IdCompletion completion) override;
    void setGroupMessageOption(const RVGroupOption& option, IdCompletion completion) override;
    void inviteJoinGroup(const std::string& groupId, const std::string& reason, const std::vector<std::string>& members,
                         std::uint32_t confirm, InviteCompletion completion) override;
    void searchPublicGroups(const RVGroupMatch& match, GroupsCompletion completion) override;
    void joinGroup(const std::string& groupId, const std::string& reason, IdCompletion completion) override;
    void queryOwnGroups(GroupsCompletion completion) override;
    void queryOwnGroupsWithBoarder(const std::string& border, std::uint32_t pageSize,
                                   GroupsCompletion completion) override;
    void ackJoinGroupRequest(const std::string& groupId, const std::string& member, std::uint32_t ackType,
                             MemberCompletion completion) override;
    void ackInviteJoinGroupRequest(const std::string& groupId, const std::string& invitor, std::uint32_t ackType,
                                   IdCompletion completion) override;
    void queryMemberCard(const std::string& member, const std::string& groupId, CardCompletion completion) override;

    // From the bridge, on the queue.
    void onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total);

private:
    // Sends on the queue; the reply's code and text reach done on the main
    // loop, or a refusal of the core refused (done when none is given),
    // exactly once.
    using Done = RequestDone;
    // An empty refused is a valid argument and the default. Pass one only when a refusal by the
    // core must be answered differently from a reply, for example with fewer arguments.
    void call(FacadeContext::Send send, Done done, RequestRefused refused = {});
    void send(const std::shared_ptr<RVMessage>& message, bool desk, MessageCompletion completion);
    // Takes what the two public consultation calls take, plus an event number in front; the
    // completion type is the same for both.
    void consultation(std::uint32_t event, const std::string& agent, AgentCompletion completion);
    void finishRecording(VoiceCompletion completion, bool atLimit);
    // The list is held by a shared_ptr so that it can outlive a single call and be handed from one
    // asynchronous request to the next; a reference to a local would dangle once the method
    // returned.
    void ownGroupsFrom(const std::string& border, std::shared_ptr<std::vector<RVGroup>> gathered,
                       GroupsCompletion completion);

    // Declared first, so it is built before the recorder and the player and destroyed after them.
    // Keep it on top if either comes to depend on it.
    std::shared_ptr<FacadeContext> context_;
    VoiceRecorder recorder_;
    VoicePlayer player_;
    // Shared ownership keeps the body alive while it is held here, even if the caller drops its
    // own pointer in the middle of a recording.
    std::shared_ptr<RVVoiceMessageBody> recordingBody_;
    // Empty when nothing is held. Move it out before calling it, so that a completion which starts
    // another recording does not have its new completion overwritten.
    VoiceCompletion recordingCompletion_;
    double level_ = 0;
    platform::MainLoop::TimerHandle levelTimer_;
    platform::MainLoop::TimerHandle limitTimer_;
    // Download progress receivers by client number; the queue's own.
    std::map<std::uint32_t, Progress> progress_;
};
