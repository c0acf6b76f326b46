// The call state machine and its sessions, with the test playing the
// service and the peer: the outgoing and incoming paths with their frames,
// notifications and media calls in order, the timers on the test clock, the
// ends of calls with their reasons, the received picture's size, spoiled
// frames, and the stop.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "servicecore/source/call/LocalPortPool.h"
#include "servicecore/source/dravikinterface.h"
#include "tests/servicecore/CallMachineHarness.h"

namespace {

using calltest::event;
using Strings = std::vector<std::string>;
using Events = std::vector<std::uint32_t>;

// Wire callevents.
constexpr std::uint32_t kInvite = 1, kRing = 2, kProgress = 3, kOk = 4, kAck = 6, kBye = 7, kCancel = 8, kRefuse = 10,
                        kTrying = 13;

// A frame from plain event() carries no description; this one fills the sdp block, and
// mutable_sdp() marks it present as it is written. The tests use that difference: a kOk from here
// takes a call to talking, while a bare kOk ends it.
CallEventDataInner withDescription(std::uint32_t callevent, const std::string& callId,
                                   const calltest::PeerMedia& peer = {}) {
    CallEventDataInner made = event(callevent, callId);
    *made.mutable_sdp() = calltest::peerDescription(peer);
    return made;
}

// An invite as the IM service delivers it: its called field names the
// calling party too.
CallEventDataInner invite(const std::string& callId, const calltest::PeerMedia& peer = {}) {
    CallEventDataInner made = withDescription(kInvite, callId, peer);
    // Both fields get the same name, so a test that must tell which of them a notification uses
    // has to change one first, as the incoming-call test does with "bob-desk".
    made.set_caller("bob");
    made.set_called("bob");
    made.set_userdata("bed 12");
    return made;
}

// The trace lines of the received picture's size while it lives, from
// their event's name on, without the line break.
class PictureSizeTrace {
public:
    // The trace flag and callback are set through free functions and the lambda keeps a pointer to
    // this object, so one trace should live at a time and it must stay where it was built.
    PictureSizeTrace() {
        trace_set_flag(true, "");
        trace_set_log_callback([this](int, const char* line) {
            std::string text(line);
            // Lines without the event's name are dropped, and whatever the trace puts before the
            // name is cut off, so the expected strings hold no prefix that could change from run
            // to run.
            const std::size_t start = text.find("CallEvt_ReturnVideoWidthHeight");
            if (start == std::string::npos) return;
            text = text.substr(start);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            std::lock_guard guard(lock_);
            lines_.push_back(std::move(text));
        });
    }
    // The callback goes first: it points at lines_ and lock_, which are destroyed right after this
    // body.
    ~PictureSizeTrace() {
        trace_set_log_callback(nullptr);
        trace_set_flag(false, "");
    }
    // Hands over the lines and leaves the list empty in one locked step, so a call whose result is
    // ignored serves to forget what came before.
    Strings take() {
        std::lock_guard guard(lock_);
        return std::exchange(lines_, {});
    }

private:
    // Guards lines_, since a trace line may be written on the call thread while the test takes the
    // list.
    std::mutex lock_;
    Strings lines_;
};

// gtest builds a new fixture for each test, so each begins with no sessions, an unused port range,
// the manual clock at its start and channel numbers from 0. The expected strings below depend on
// that.
class CallMachineTest : public ::testing::Test {
protected:
    // start() also forgets the media calls that starting the engines makes, so a test's list
    // begins with what its own first call does.
    void SetUp() override { h.start(); }

    // Ports are handed out in pairs and compared as text. For a first call, offsets 0 and 1 are
    // the audio pair, and 2 and 3 the video pair of a video call.
    std::string port(int offset = 0) const { return std::to_string(h.firstPort + offset); }

    // Places a call and waits for its invite.
    void place(const std::string& callId, int callType = kCallTypeVoice) {
        // makeCall only hands the request over; the call thread sends the invite, hence the wait.
        // A failed ASSERT in this helper leaves the helper, not the test that called it.
        h.machine->makeCall(callId, callType, "bob");
        ASSERT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kInvite, callId); }));
        // The invite leaves before the call's timer is set: let the call
        // thread finish, so that the clock moves only after the timer is set.
        ASSERT_TRUE(h.settle());
    }

    // An outgoing voice call through to talking, media calls forgotten.
    void talkOutgoing(const std::string& callId, const calltest::PeerMedia& answer = {}) {
        // The ring and the answer are handed over without a wait between them, because the machine
        // handles frames in the order it gets them. The clearing at the end lets a test read an
        // empty list as "nothing since talking began".
        place(callId);
        h.receive(event(kRing, callId));
        h.receive(withDescription(kOk, callId, answer));
        ASSERT_TRUE(h.waitForNote("answered(" + callId + ")"));
        h.media->clearCalls();
        h.link.clear();
    }

    // An incoming call through to talking.
    void talkIncoming(const std::string& callId) {
        // The acknowledgement is held back until the 200 OK has been seen, since it is the reply
        // to that frame. "answered" is reported only after it, not at acceptCall.
        h.receive(invite(callId));
        ASSERT_TRUE(h.waitForNote("incoming(0," + callId + ",bob)"));
        h.machine->alertingCall(callId);
        h.machine->acceptCall(callId);
        ASSERT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kOk, callId); }));
        h.receive(event(kAck, callId));
        ASSERT_TRUE(h.waitForNote("answered(" + callId + ")"));
        h.media->clearCalls();
        h.link.clear();
    }

    CallMachineHarness h;
};

TEST_F(CallMachineTest, AnOutgoingVoiceCallRingsIsAnsweredAndHungUpByThePeer) {
    // Slot 2 of the user data is the one an invite carries: this text must come back as the
    // frame's userdata, and an incoming invite's text is read from the same slot.
    h.machine->setUserData(2, "ward 3");
    place("c1");
    auto frames = h.link.frames();
    // frames() leaves out the replies to settle()'s barriers, so the single frame is the invite
    // although place() has already exchanged several barriers.
    ASSERT_EQ(frames.size(), 1u);
    const CallEventDataInner& sent = frames[0];
    EXPECT_EQ(sent.caller(), "alice");
    EXPECT_EQ(sent.called(), "bob");
    EXPECT_EQ(sent.disnumber(), "alice");
    EXPECT_EQ(sent.isvoipcall(), 0u);
    EXPECT_EQ(sent.userdata(), "ward 3");
    ASSERT_TRUE(sent.has_sdp());
    EXPECT_EQ(sent.sdp().conninfo().connaddr(), "10.0.0.1");
    EXPECT_EQ(sent.sdp().audiomediadesnameaddr().mediaport(), port());
    // The order matters as well as the set, because a description lists its formats by preference:
    // the invite offers 0 (PCMU) first and 18 (G729) only fifth.
    Strings formats;
    for (const auto& format : sent.sdp().audiomediadesnameaddr().mediaformat())
        formats.push_back(format.formatcontent());
    EXPECT_EQ(formats, (Strings{"0", "8", "105", "97", "18", "106"})) << "the engine has no SILK";
    EXPECT_EQ(h.machine->getCurrentCall(), "c1");

    h.receive(event(kRing, "c1"));
    ASSERT_TRUE(h.waitForNote("alerting(c1)"));
    // These attributes replace the default ones. The NACK line leads to set_NACK_status(0,true) in
    // the media list below; the calls answered with default attributes show neither that line nor
    // set_RTCP_status(0).
    calltest::PeerMedia answer;
    answer.audioAttributes = {"rtcp-fb:0 nack", "sendrecv"};
    h.receive(withDescription(kOk, "c1", answer));
    ASSERT_TRUE(h.waitForNote("answered(c1)"));
    h.receive(event(kBye, "c1"));
    ASSERT_TRUE(h.waitForNote("released(c1,0)"));
    // The note can be recorded before the last frame or media call of the same step, so the lists
    // are read only after the call thread has caught up.
    h.settle();

    // The closing kOk confirms the peer's kBye. It is not an answer to the call, which is the kOk
    // that came from the peer.
    EXPECT_EQ(h.sentFor("c1"), (Events{kInvite, kAck, kOk}));
    // "proceeding" comes without any frame from the peer, who has sent only the ring, the answer
    // and the hang-up.
    EXPECT_EQ(h.link.notes(), (Strings{"proceeding(c1)", "alerting(c1)", "answered(c1)", "released(c1,0)"}));
    // Comparing the whole list fixes the order too: the codec and destination are set before
    // anything starts, playout starts last and stops first, and the channel is deleted only when
    // all three directions have stopped. 40000 and 40001 are the peer's ports, taken from its
    // description.
    EXPECT_EQ(h.media->calls(), (Strings{
                                    "audio_create_channel(false)",
                                    "set_packet_timeout_noti(0,20)",
                                    "set_local_receiver(0," + port() + "," + port(1) + ")",
                                    "set_dtmf_cb(0)",
                                    "set_media_packet_timeout_cb(0)",
                                    "set_send_codec_audio(0,0,PCMU)",
                                    "set_receive_playloadType_audio(0,0,PCMU)",
                                    "audio_set_send_destination(0,40000,10.0.0.2,-1,40001)",
                                    "set_VAD_status(0,3,true)",
                                    "audio_start_receive(0)",
                                    "audio_start_send(0)",
                                    "set_NACK_status(0,true)",
                                    "set_RTCP_status(0)",
                                    "audio_start_playout(0)",
                                    "audio_stop_playout(0)",
                                    "audio_stop_send(0)",
                                    "audio_stop_receive(0)",
                                    "delete_channel(0,false)",
                                }));
    // When the peer hangs up, nothing further is awaited: the session is gone as soon as its kBye
    // is confirmed. A hang-up from this side keeps it longer, as the next test shows.
    EXPECT_EQ(h.machine->sessionCount(), 0u);
    EXPECT_EQ(h.machine->getCurrentCall(), std::nullopt);
}

TEST_F(CallMachineTest, AnIncomingCallRingsIsAnsweredAndHungUpHere) {
    CallEventDataInner incoming = invite("in-1");
    // Caller and called now differ, so the "bob" in the notification can only come from the called
    // field.
    incoming.set_caller("bob-desk");
    h.receive(incoming);
    ASSERT_TRUE(h.waitForNote("incoming(0,in-1,bob)")) << "the notification names the invite's called party";
    char userData[16];
    EXPECT_EQ(h.machine->getUserData(2, userData, sizeof userData), 0);
    EXPECT_STREQ(userData, "bed 12");
    h.machine->alertingCall("in-1");
    h.machine->acceptCall("in-1");
    ASSERT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kOk, "in-1"); }));
    // The newest frame is the 200 OK just waited for: the machine sends nothing more for this call
    // until the acknowledgement arrives.
    const CallEventDataInner answer = h.link.frames().back();
    ASSERT_TRUE(answer.has_sdp());
    EXPECT_EQ(answer.sdp().audiomediaattribute(0).mimetype(), "G729") << "the callee prefers G729";
    h.receive(event(kAck, "in-1"));
    ASSERT_TRUE(h.waitForNote("answered(in-1)"));
    // Hanging up a talking call takes two steps: kBye goes out now, and the session stays until
    // the peer's kOk, handed over below, confirms it.
    h.machine->releaseCall("in-1");
    ASSERT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kBye, "in-1"); }));
    EXPECT_EQ(h.machine->sessionCount(), 1u) << "waiting for the confirmation";
    h.receive(event(kOk, "in-1"));
    h.settle();

    // kTrying answers the invite by itself, kRing comes from alertingCall, kOk from acceptCall and
    // kBye from releaseCall. The notes have no "alerting" or "proceeding", which are reported for
    // outgoing calls.
    EXPECT_EQ(h.sentFor("in-1"), (Events{kTrying, kRing, kOk, kBye}));
    EXPECT_EQ(h.link.notes(), (Strings{"incoming(0,in-1,bob)", "answered(in-1)", "released(in-1,0)"}));
    EXPECT_EQ(h.media->calls(), (Strings{
                                    "audio_create_channel(false)",
                                    "set_packet_timeout_noti(0,20)",
                                    "set_local_receiver(0," + port() + "," + port(1) + ")",
                                    "set_dtmf_cb(0)",
                                    "set_media_packet_timeout_cb(0)",
                                    "set_send_codec_audio(0,18,G729)",
                                    "set_receive_playloadType_audio(0,18,G729)",
                                    "audio_set_send_destination(0,40000,10.0.0.2,-1,40001)",
                                    "set_VAD_status(0,3,true)",
                                    "audio_start_receive(0)",
                                    "audio_start_send(0)",
                                    "audio_start_playout(0)",
                                    "audio_stop_playout(0)",
                                    "audio_stop_send(0)",
                                    "audio_stop_receive(0)",
                                    "delete_channel(0,false)",
                                }));
    EXPECT_EQ(h.machine->sessionCount(), 0u);
}

// The call control flag is the voice activity flag of the calls that
// follow: the media layer hears it inverted, in the engine's mode 3 (off
// by default: see the calls above).
TEST_F(CallMachineTest, AnOnCallControlFlagReachesTheMediaInverted) {
    // Set before the call is placed, because the flag applies to calls that start after it.
    h.machine->setCallControlFlag(true);
    place("c1");
    h.receive(event(kRing, "c1"));
    h.receive(withDescription(kOk, "c1", {}));
    ASSERT_TRUE(h.waitForNote("answered(c1)"));
    const Strings calls = h.media->calls();
    // Both searches are needed: finding the "false" line alone would still pass if a later "true"
    // line undid it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set_VAD_status(0,3,false)"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "set_VAD_status(0,3,true)"), calls.end());
}

// Four waits are measured here: 35 s for a reply to the invite, 70 s of ringing at the peer, 60 s
// of ringing here, and 35 s for the acknowledgement of an accepted call. Outgoing calls end with
// 171504, incoming ones with 0.
TEST_F(CallMachineTest, TimersEndCallsThatNobodyAnswers) {
    place("c1");
    // One millisecond short of the limit nothing may happen, and the next one must end the call:
    // 34999 + 1 = 35000. h.advance() also settles, so a timer that fires has been dealt with
    // before the frames are read.
    h.advance(34999);
    EXPECT_EQ(h.sentFor("c1"), Events{kInvite});
    h.advance(1);
    EXPECT_EQ(h.sentFor("c1"), (Events{kInvite, kCancel}));
    EXPECT_TRUE(h.waitForNote("released(c1,171504)"));

    place("c2");
    h.receive(event(kRing, "c2"));
    ASSERT_TRUE(h.waitForNote("alerting(c2)"));
    // The ring's timer is set after the note: let the call thread finish.
    ASSERT_TRUE(h.settle());
    // The 70 s count from the ring, and the invite's 35 s no longer apply: at 69999 ms that
    // earlier limit is long past and still only the invite has been sent.
    h.advance(69999);
    EXPECT_EQ(h.sentFor("c2"), Events{kInvite});
    h.advance(1);
    EXPECT_EQ(h.sentFor("c2"), (Events{kInvite, kCancel}));
    EXPECT_TRUE(h.waitForNote("released(c2,171504)"));

    h.receive(invite("in-1"));
    // No wait for the "incoming" note is needed: the invite was handed over first and is handled
    // before this request. settle() then makes sure the ring's timer is set before the clock
    // moves.
    h.machine->alertingCall("in-1");
    h.settle();
    h.advance(60000);
    EXPECT_EQ(h.sentFor("in-1"), (Events{kTrying, kRing, kRefuse}));
    EXPECT_EQ(h.link.frames().back().cause(), "603");
    EXPECT_TRUE(h.waitForNote("released(in-1,0)"));

    h.receive(invite("in-2"));
    h.machine->alertingCall("in-2");
    h.machine->acceptCall("in-2");
    h.settle();
    // Only the acknowledgement is missing now. The call ends with kRefuse rather than kBye, since
    // it never got as far as talking.
    h.advance(35000);
    EXPECT_EQ(h.sentFor("in-2"), (Events{kTrying, kRing, kOk, kRefuse}));
    EXPECT_TRUE(h.waitForNote("released(in-2,0)"));
    EXPECT_EQ(h.machine->sessionCount(), 0u);
}

TEST_F(CallMachineTest, DueTimersComeEarliestFirstAndStatesWithoutTimersIgnoreThem) {
    place("first");
    // The clock is moved directly, without settling, as nothing is due yet. "first" is then due at
    // 35000 ms and "second", placed at 1000 ms, at 36000 ms.
    h.clock->advance(1000);
    place("second");
    h.link.clear();
    // One jump to 41000 ms makes both timers due together, so the order of the two cancels shows
    // how the machine picks among due timers. Two separate steps would prove nothing.
    h.clock->advance(40000);
    ASSERT_TRUE(h.waitForNote("released(second,171504)"));
    auto frames = h.link.frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].callid(), "first");
    EXPECT_EQ(frames[1].callid(), "second");

    talkIncoming("talking");
    // This call is never reported as alerting, so it stays in its first state, which has no time
    // limit. An hour on the clock then leaves both calls as they were.
    h.receive(invite("ringing"));
    h.advance(3600 * 1000);
    EXPECT_TRUE(h.sentFor("talking").empty()) << "no timer in state 10";
    EXPECT_EQ(h.sentFor("ringing"), Events{kTrying}) << "no timer in state 1";
    // The two sessions are "talking" and "ringing". The timed-out calls are gone although no one
    // confirmed their cancels, unlike calls cancelled by the user.
    EXPECT_EQ(h.machine->sessionCount(), 2u);
}

TEST_F(CallMachineTest, RefusalsAndFailuresEndOutgoingCallsWithTheirReasons) {
    struct Case {
        const char* name;
        bool ringFirst;
        std::function<void(CallMachineHarness&, const std::string&)> end;
        Events frames;
        std::string reason;
    };
    // Makes the step that ends a call with a given cause. The inner lambda keeps only the pointer,
    // which is fine for the string literals passed here but not for a temporary string.
    auto refuse = [](const char* cause) {
        return [cause](CallMachineHarness& h, const std::string& id) {
            CallEventDataInner refusal = event(kRefuse, id);
            refusal.set_cause(cause);
            h.receive(refusal);
        };
    };
    // A cause of the usual size is added to 175000, so "603" gives 175603 and "486" gives 175486,
    // while "1000" is reported as it is. A refusal is acknowledged with kAck; a frame that could
    // not be sent ends the call with nothing more to the peer. The last two cases must stay fifth
    // and sixth, as their ids are used after the loop.
    const Case cases[] = {
        {"refused while inviting", false, refuse("603"), {kInvite, kAck}, "175603"},
        {"refused while ringing", true, refuse("486"), {kInvite, kAck}, "175486"},
        {"refusal beyond the causes", false, refuse("1000"), {kInvite, kAck}, "1000"},
        {"frame not sent",
         false,
         [](CallMachineHarness& h, const std::string& id) { h.machine->PostCallEvent(id, 30); },
         {kInvite},
         "171506"},
        {"cancelled while inviting",
         false,
         [](CallMachineHarness& h, const std::string& id) { h.machine->cancelCall(id); },
         {kInvite, kCancel},
         "0"},
        {"hung up while ringing",
         true,
         [](CallMachineHarness& h, const std::string& id) { h.machine->releaseCall(id); },
         {kInvite, kCancel},
         "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "call-" + std::to_string(++n);
        place(id);
        // The ringing is brought about by a progress frame here, where the other tests use kRing;
        // a hang-up after it still sends kCancel and not kBye.
        if (c.ringFirst) h.receive(event(kProgress, id));
        c.end(h, id);
        EXPECT_TRUE(h.waitForNote("released(" + id + "," + c.reason + ")")) << c.name;
        // The note may be recorded before the frame that belongs to it, and the frame lists are
        // compared whole.
        h.settle();
        EXPECT_EQ(h.sentFor(id), c.frames) << c.name;
    }
    // call-5 and call-6 are the two calls ended from this side. They were reported as released at
    // once, but their sessions wait for the peer's kOk to the cancel.
    h.receive(event(kOk, "call-5"));
    h.receive(event(kOk, "call-6"));
    h.settle();
    EXPECT_EQ(h.machine->sessionCount(), 0u) << "a cancel ends on its confirmation";
    // Each of the six calls opened one audio channel, numbered from 0, so the sixth call's channel
    // is 5 and its release comes last.
    EXPECT_EQ(h.media->calls().back(), "delete_channel(5,false)");
}

TEST_F(CallMachineTest, AnIncomingCallEndsOnTheCallersCancelOrTheUsersRefusal) {
    // The caller cancels while it rings: 200 OK and released, then the
    // refusal and released once more.
    h.receive(invite("in-1"));
    h.machine->alertingCall("in-1");
    h.receive(event(kCancel, "in-1"));
    h.receive(event(kAck, "in-1"));
    // This returns on the first of two identical notes; the settling after it is what lets the
    // second one arrive before the list is compared.
    ASSERT_TRUE(h.waitForNote("released(in-1,0)"));
    h.settle();
    EXPECT_EQ(h.sentFor("in-1"), (Events{kTrying, kRing, kOk, kRefuse}));
    EXPECT_EQ(h.link.notes(), (Strings{"incoming(0,in-1,bob)", "released(in-1,0)", "released(in-1,0)"}));
    // The user refuses before it rings: one release.
    h.receive(invite("in-2"));
    h.machine->refuseCall("in-2");
    ASSERT_TRUE(h.waitForNote("released(in-2,0)"));
    // The refusal's timer is set after the note: let the call thread finish.
    ASSERT_TRUE(h.settle());
    // Nobody acknowledges the refusal, so its timer has to remove the session. It does so
    // silently: no further frame and no second "released".
    h.advance(35000);
    EXPECT_EQ(h.sentFor("in-2"), (Events{kTrying, kRefuse}));
    std::size_t releases = 0;
    // The comparison is true only when the note begins with "released(", and adds 1 then. The
    // notes were not cleared in between, so the total is two for in-1 plus one for in-2.
    for (const std::string& note : h.link.notes()) releases += note.rfind("released(", 0) == 0;
    EXPECT_EQ(releases, 3u);
    EXPECT_EQ(h.machine->sessionCount(), 0u);
}

// An invite without a description, or whose audio no codec allowed here can
// answer, ends at once: nothing is sent, nothing rings, no channel opens.
// An invite without a description ends unheard. One whose audio no allowed
// codec answers rings like any other; its answer has no audio block and
// cannot go out, so the call ends when the acknowledgement does not come.
TEST_F(CallMachineTest, InvitesThatCannotBeAnsweredEndUnheardOrUnacknowledged) {
    CallEventDataInner bare = event(kInvite, "no-sdp");
    bare.set_caller("bob");
    h.receive(bare);
    // There is no frame or note to wait for when nothing should happen; only settling shows that
    // the invite has been handled and the empty lists mean something.
    h.settle();
    EXPECT_TRUE(h.link.frames().empty());
    EXPECT_TRUE(h.link.notes().empty()) << "the application never hears of it";
    EXPECT_EQ(h.machine->sessionCount(), 0u);
    EXPECT_TRUE(h.media->calls().empty());

    calltest::PeerMedia unknown;
    // Neither 4 nor 98 is among the formats this side offers in its own invites (0, 8, 105, 97, 18
    // and 106), so no common codec is left.
    unknown.audioFormats = {"4", "98"};
    unknown.audioMaps = {"98 iLBC/8000"};
    h.receive(invite("no-codec", unknown));
    ASSERT_TRUE(h.waitForNote("incoming(0,no-codec,bob)"));
    h.machine->alertingCall("no-codec");
    h.machine->acceptCall("no-codec");
    h.settle();
    EXPECT_EQ(h.sentFor("no-codec"), (Events{kTrying, kRing})) << "no 200 OK without audio";
    // The acceptance set the acknowledgement's 35 s timer although no 200 OK left, and that timer
    // is what ends this call.
    h.advance(35000);
    EXPECT_EQ(h.sentFor("no-codec"), (Events{kTrying, kRing, kRefuse}));
    EXPECT_TRUE(h.waitForNote("released(no-codec,0)"));
    EXPECT_EQ(h.machine->sessionCount(), 0u);
}

// The answer's audio channel cannot be made: no 200 OK leaves, and the call
// ends through the internal error, released with reason 0.
TEST_F(CallMachineTest, AnAnswerWithoutAChannelEndsTheCallUnanswered) {
    h.receive(invite("in-1"));
    h.machine->alertingCall("in-1");
    ASSERT_TRUE(h.settle());
    // The failure is set up only after the ring has been handled, so that the acceptance is the
    // step that meets it. Any answer from here on has no channel to describe.
    h.media->setResult("audio_create_channel", -99);
    h.machine->acceptCall("in-1");
    ASSERT_TRUE(h.waitForNote("released(in-1,0)"));
    h.settle();
    // The peer gets neither a 200 OK nor a refusal, unlike the call without a common codec, which
    // is refused when its timer runs out.
    EXPECT_EQ(h.sentFor("in-1"), (Events{kTrying, kRing}));
    EXPECT_EQ(h.machine->sessionCount(), 0u);
}

TEST_F(CallMachineTest, EarlyAudioRunsWhileTheCallRings) {
    place("early", kCallTypeEarlyAudio);
    // The description in the ring frame gives the early audio its destination; a ring without one
    // would leave it with no address to send to.
    h.receive(withDescription(kRing, "early"));
    ASSERT_TRUE(h.waitForNote("alerting(early)"));
    h.receive(withDescription(kOk, "early"));
    ASSERT_TRUE(h.waitForNote("answered(early)"));
    // The audio is started three times on one channel. First there is no peer address, so the
    // destination is port 0 with an empty address and 1 for the second port. After the ring's
    // description it is stopped and restarted towards 40000, and on the answer once more. The DTMF
    // and packet-timeout callbacks are set only in the last round, which also starts receiving
    // before sending; the early rounds do the opposite.
    EXPECT_EQ(h.media->calls(), (Strings{
                                    "audio_create_channel(false)",
                                    "set_packet_timeout_noti(0,20)",
                                    "set_local_receiver(0," + port() + "," + port(1) + ")",
                                    "set_send_codec_audio(0,0,PCMU)",
                                    "set_receive_playloadType_audio(0,0,PCMU)",
                                    "audio_set_send_destination(0,0,,-1,1)",
                                    "set_VAD_status(0,3,true)",
                                    "audio_start_send(0)",
                                    "audio_start_receive(0)",
                                    "audio_start_playout(0)",
                                    "audio_stop_playout(0)",
                                    "audio_stop_receive(0)",
                                    "audio_stop_send(0)",
                                    "set_send_codec_audio(0,0,PCMU)",
                                    "set_receive_playloadType_audio(0,0,PCMU)",
                                    "audio_set_send_destination(0,40000,10.0.0.2,-1,40001)",
                                    "set_VAD_status(0,3,true)",
                                    "audio_start_send(0)",
                                    "audio_start_receive(0)",
                                    "audio_start_playout(0)",
                                    "audio_stop_playout(0)",
                                    "audio_stop_receive(0)",
                                    "audio_stop_send(0)",
                                    "set_dtmf_cb(0)",
                                    "set_media_packet_timeout_cb(0)",
                                    "set_send_codec_audio(0,0,PCMU)",
                                    "set_receive_playloadType_audio(0,0,PCMU)",
                                    "audio_set_send_destination(0,40000,10.0.0.2,-1,40001)",
                                    "set_VAD_status(0,3,true)",
                                    "audio_start_receive(0)",
                                    "audio_start_send(0)",
                                    "audio_start_playout(0)",
                                }));
}

TEST_F(CallMachineTest, AVideoCallStartsCameraAndVideoAndStopsThem) {
    // 500 becomes the start rate, and the lowest and highest follow from it as half and one and a
    // half times: 500, 250, 750 in the codec lines below.
    h.machine->setVideoBitRates(500);
    h.machine->makeCall("video", kCallTypeVideo, "bob");
    ASSERT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kInvite, "video"); }));
    const CallEventDataInner sent = h.link.frames().back();
    EXPECT_EQ(sent.isvoipcall(), 1u);
    ASSERT_TRUE(sent.sdp().has_videomediadesnameaddr());
    // The audio took the first pair of ports, so the video is offered on the second.
    EXPECT_EQ(sent.sdp().videomediadesnameaddr().mediaport(), port(2));
    calltest::PeerMedia answer;
    answer.videoPort = 50000;
    answer.videoMaps = {"96 H264/90000"};
    h.receive(withDescription(kRing, "video"));
    h.receive(withDescription(kOk, "video", answer));
    ASSERT_TRUE(h.waitForNote("answered(video)"));
    h.receive(event(kBye, "video"));
    ASSERT_TRUE(h.waitForNote("released(video,0)"));
    // The camera captures 640x480 while both codecs are set to 352x288. The rotation of 90 comes
    // from asking the camera for its orientation, since none was chosen. At the end video and
    // camera stop before the audio, and both channels are deleted last, audio before video.
    EXPECT_EQ(h.media->calls(), (Strings{
                                    "audio_create_channel(false)",
                                    "set_packet_timeout_noti(0,20)",
                                    "set_local_receiver(0," + port() + "," + port(1) + ")",
                                    "audio_create_channel(true)",
                                    "video_set_local_receiver(0," + port(2) + "," + port(3) + ")",
                                    "set_dtmf_cb(0)",
                                    "set_media_packet_timeout_cb(0)",
                                    "set_send_codec_audio(0,0,PCMU)",
                                    "set_receive_playloadType_audio(0,0,PCMU)",
                                    "audio_set_send_destination(0,40000,10.0.0.2,-1,40001)",
                                    "set_VAD_status(0,3,true)",
                                    "allocate_capture_device(camera-front)",
                                    "connect_capture_device(0,0)",
                                    "getOrientation(camera-front)",
                                    "set_rotate_captured_frames(0,90)",
                                    "start_capture(0,640,480,15)",
                                    "set_send_codec_video(0,96,352,288,500,250,750)",
                                    "set_receive_codec_video(0,96,352,288,500,250,750)",
                                    "video_set_send_destination(0,10.0.0.2,50000,50001)",
                                    "video_start_receive(0)",
                                    "video_start_send(0)",
                                    "audio_start_receive(0)",
                                    "audio_start_send(0)",
                                    "audio_start_playout(0)",
                                    "video_stop_receive(0)",
                                    "video_stop_send(0)",
                                    "stop_render(0,0)",
                                    "stop_capture(0)",
                                    "audio_stop_playout(0)",
                                    "audio_stop_send(0)",
                                    "audio_stop_receive(0)",
                                    "delete_channel(0,false)",
                                    "delete_channel(0,true)",
                                }));
}

// A peer that declines the video (port 0, as a meeting room does) gets a
// voice call: no camera, no video started, the video channel freed at the end.
TEST_F(CallMachineTest, AVideoCallWhoseVideoIsDeclinedGoesOnAsVoice) {
    place("declined", kCallTypeVideo);
    calltest::PeerMedia answer;
    answer.videoPort = 0;
    h.receive(event(kRing, "declined"));
    h.receive(withDescription(kOk, "declined", answer));
    ASSERT_TRUE(h.waitForNote("answered(declined)"));
    h.receive(event(kBye, "declined"));
    ASSERT_TRUE(h.waitForNote("released(declined,0)"));
    const Strings calls = h.media->calls();
    // rfind with position 0 can match only at the very start, so these are prefix checks: no call
    // of any video_start kind, and no camera opened.
    for (const std::string& call : calls) {
        EXPECT_EQ(call.rfind("video_start", 0), std::string::npos) << call;
        EXPECT_EQ(call.rfind("allocate_capture_device", 0), std::string::npos) << call;
    }
    EXPECT_NE(std::find(calls.begin(), calls.end(), "audio_start_send(0)"), calls.end());
    // The video channel was made for the invite, before the peer declined, so it has to be freed
    // although no video ever ran on it.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "delete_channel(0,true)"), calls.end());
}

TEST_F(CallMachineTest, CameraSelectionSetsTheNextCallOrTurnsTheRunningOne) {
    // Rotation 90 and the 352x288 capability, chosen outside a call.
    EXPECT_EQ(h.machine->selectCamera(0, 1, 15, 2, false), 0);
    calltest::PeerMedia answer;
    answer.videoPort = 50000;
    h.machine->makeCall("video", kCallTypeVideo, "bob");
    h.receive(withDescription(kRing, "video"));
    h.receive(withDescription(kOk, "video", answer));
    ASSERT_TRUE(h.waitForNote("answered(video)"));
    Strings calls = h.media->calls();
    // A chosen rotation is used as it stands, so the camera is not asked. Here 2 gives 90 degrees
    // and 4, further down, 270; with 0 the camera's own orientation is read.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "getOrientation(camera-front)"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_rotate_captured_frames(0,90)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "start_capture(0,352,288,15)"), 1);
    // Without setVideoBitRates the rate goes with the picture: 600 for 352x288 and 800 for
    // 640x480, each again with half and one and a half times as its limits.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_send_codec_video(0,96,352,288,600,300,900)"), 1);

    h.media->clearCalls();
    EXPECT_EQ(h.machine->selectCamera(0, 1, 15, 4, false), 0);
    EXPECT_EQ(h.media->calls(), Strings{"set_rotate_captured_frames(0,270)"}) << "the same camera only turns";
    h.media->clearCalls();
    EXPECT_EQ(h.machine->selectCamera(0, 0, 15, 0, true), 0);
    // Changing the capability with the last argument true replaces the running capture: the old
    // one is stopped before the camera is opened again, the new one gets number 1, and the send
    // codec is read and written back with the new size and rate.
    EXPECT_EQ(h.media->calls(),
              (Strings{"get_capture_device(0)", "stop_capture(0)", "allocate_capture_device(camera-front)",
                       "connect_capture_device(1,0)", "getOrientation(camera-front)",
                       "set_rotate_captured_frames(1,90)", "start_capture(1,640,480,15)", "get_send_codec_video(0)",
                       "set_send_codec_video(0,96,640,480,800,400,1200)"}));
    std::vector<CameraInfo> cameras;
    EXPECT_EQ(h.machine->getCameraInfo(cameras), 1);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].capabilities.size(), 2u);
}

// An established call that fails here (no codec record for the answer's
// codec, no description in the answer) ends at this end only: the peer is
// sent nothing more.
TEST_F(CallMachineTest, AnEstablishedCallThatFailsEndsWithoutAWordToThePeer) {
    // The peer answers with a codec that the invite did not offer, so the failure shows only when
    // the media is set up.
    calltest::PeerMedia silk;
    silk.audioFormats = {"96"};
    silk.audioMaps = {"96 SILK/8000"};
    place("c1");
    h.receive(event(kRing, "c1"));
    h.receive(withDescription(kOk, "c1", silk));
    ASSERT_TRUE(h.waitForNote("released(c1,0)")) << "the engine has no SILK";
    h.settle();
    // The kAck had already left when the codec turned out to be unusable, and no kBye follows it.
    // "answered" is never reported for such a call.
    EXPECT_EQ(h.sentFor("c1"), (Events{kInvite, kAck}));
    EXPECT_EQ(h.link.notes(), (Strings{"proceeding(c1)", "alerting(c1)", "released(c1,0)"}));

    place("c2");
    h.receive(event(kRing, "c2"));
    h.receive(event(kOk, "c2"));
    ASSERT_TRUE(h.waitForNote("released(c2,0)")) << "an answer without a description";
    h.settle();
    EXPECT_EQ(h.sentFor("c2"), Events{kInvite}) << "not even the acknowledgement";
    EXPECT_EQ(h.machine->sessionCount(), 0u);
}

TEST_F(CallMachineTest, DtmfAndPacketTimeOutsOfATalkingCall) {
    talkOutgoing("c1");
    EXPECT_EQ(h.machine->sendDTMF("c1", '5'), 0);
    // The media layer turns down 'x' and its result is passed on. The call id, in contrast, is
    // checked before the media layer is reached, which is why the list below holds two digits and
    // not three.
    EXPECT_EQ(h.machine->sendDTMF("c1", 'x'), -100);
    EXPECT_EQ(h.machine->sendDTMF("other", '5'), 171500) << "while another call talks";
    EXPECT_EQ(h.media->calls(), (Strings{"send_dtmf(0,5)", "send_dtmf(0,x)"}));
    EXPECT_TRUE(h.media->fireDtmf(0, '7'));
    EXPECT_TRUE(h.waitForNote("dtmf(c1,7)"));
    MediaStatisticsInfo statistics;
    EXPECT_EQ(h.machine->getCallStatistics("c1", false, statistics), 0);
    EXPECT_EQ(h.machine->getCallStatistics("other", false, statistics), 171500);
    TrafficStatistics traffic;
    EXPECT_EQ(h.machine->getNetworkStatistic("c1", traffic), 0);
    EXPECT_EQ(h.media->calls().back(), "get_network_statistic(0,-1)");

    // Silence from the peer is treated like a hang-up from this side: kBye goes out, but
    // "released" is reported without waiting for the confirmation.
    EXPECT_TRUE(h.media->firePacketTimeout(0));
    ASSERT_TRUE(h.waitForNote("released(c1,0)"));
    EXPECT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kBye, "c1"); }));
    EXPECT_FALSE(h.media->firePacketTimeout(0)) << "the channel is gone";
}

// The received picture's size sets the receive codec of the video channel's
// call and is traced: the codec as read only for the current session, the
// write marked "2" for a session that is not the current one.
TEST_F(CallMachineTest, TheReceivedPictureSizeSetsTheCodecOfItsCallAndIsTraced) {
    PictureSizeTrace trace;
    h.machine->setVideoBitRates(500);
    h.machine->makeCall("video", kCallTypeVideo, "bob");
    ASSERT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kInvite, "video"); }));
    calltest::PeerMedia answer;
    answer.videoPort = 50000;
    h.receive(withDescription(kRing, "video"));
    h.receive(withDescription(kOk, "video", answer));
    ASSERT_TRUE(h.waitForNote("answered(video)"));
    // Media calls made while answering must be over before the loop clears the list, or they would
    // be counted in the first case.
    ASSERT_TRUE(h.settle());

    struct Case {
        const char* name;
        const char* invitedBefore;  // a call that comes in first and becomes the current one
        int channel;
        Strings lines;
        Strings mediaCalls;
    };
    // The codec is read, only its width and height are replaced, and it is written back: the rates
    // 500, 250 and 750 set above survive the change.
    const Strings codecSet = {"get_receive_codec_video(0)", "set_receive_codec_video(0,96,640,480,500,250,750)"};
    // All cases run on the same video call, in this order. The last one brings in another call
    // that becomes the current one and is not ended, so a case placed after it would not find the
    // first call current.
    const Case cases[] = {
        {"the current call's channel",
         nullptr,
         0,
         {"CallEvt_ReturnVideoWidthHeight,channelid=0,width=640,height=480",
          "CallEvt_ReturnVideoWidthHeight,RVML_get_receive_codec_video,plType=96,codecType=4width=352 ,height=288,"
          "maxfps=15,startBitrate=500,minBitrate=250,maxBitrate=750",
          "CallEvt_ReturnVideoWidthHeight,RVML_set_receive_codec_video,ret=0,channelid=0,width=640,height=480"},
         codecSet},
        {"a channel nobody has", nullptr, 7, {"CallEvt_ReturnVideoWidthHeight,channelid=7,width=640,height=480"}, {}},
        {"the channel of a call that is no longer the current one",
         "second",
         0,
         {"CallEvt_ReturnVideoWidthHeight,channelid=0,width=640,height=480",
          "CallEvt_ReturnVideoWidthHeight,RVML_set_receive_codec_video2,ret=0,channelid=0,width=640,height=480"},
         codecSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.invitedBefore) {
            h.receive(invite(c.invitedBefore));
            ASSERT_TRUE(h.waitForNote(std::string("incoming(0,") + c.invitedBefore + ",bob)"));
            ASSERT_EQ(h.machine->getCurrentCall(), c.invitedBefore);
        }
        h.media->clearCalls();
        // Drops what the invite may have traced, so the lines compared are those of the one
        // callback.
        trace.take();
        // The callback does its work on the calling thread, so the results can be compared at once
        // without settling. It returns 0 even for a channel that no call has.
        EXPECT_EQ(h.machine->frameSizeCallback()(640, 480, c.channel), 0);
        EXPECT_EQ(trace.take(), c.lines);
        EXPECT_EQ(h.media->calls(), c.mediaCalls);
    }
}

TEST_F(CallMachineTest, SpoiledFramesLeaveATalkingCallAlone) {
    talkOutgoing("c1");
    calltest::PeerMedia huge;
    huge.audioAttributes = {"fmtp:" + std::string(10240, 'x'), "x:rtpmap:", "rtpmap"};
    // The list goes from bytes that are no frame, through a good frame with a broken payload, to
    // well-formed frames a talking call does not act on: an unused callevent, ids of no call, a
    // second ring, a repeated invite and a late acknowledgement. The explicit length 3 keeps the
    // byte count independent of the literal's contents.
    const std::string spoiled[] = {
        "\x05garbage",
        std::string("\x81\x80\x40", 3),
        calltest::pushedFrameOfPayload("\x03\xff\xff\xff"),
        calltest::pushedFrame(event(9, "c1")),
        calltest::pushedFrame(event(kBye, "")),
        calltest::pushedFrame(event(kBye, std::string(65, 'c'))),
        calltest::pushedFrame(withDescription(kRing, "c1", huge)),
        calltest::pushedFrame(invite("c1")),
        calltest::pushedFrame(withDescription(kAck, "c1", huge)),
        calltest::pushedFrame(event(kBye, "unknown")),
    };
    for (const std::string& frame : spoiled) h.receiveRaw(frame);
    h.settle();
    EXPECT_EQ(h.machine->sessionCount(), 1u);
    // Even the kBye for an unknown call gets no reply.
    EXPECT_TRUE(h.link.frames().empty());
    EXPECT_TRUE(h.link.notes().empty());
    EXPECT_TRUE(h.media->calls().empty()) << "the call's media is untouched";
    // An ordinary hang-up afterwards shows that the call still works and was not merely left in
    // the table.
    h.receive(event(kBye, "c1"));
    ASSERT_TRUE(h.waitForNote("released(c1,0)"));
    EXPECT_EQ(h.sentFor("c1"), Events{kOk});
}

TEST_F(CallMachineTest, MessagesWithoutACallAreAnsweredOrIgnored) {
    CallEventDataInner query = event(15, "gone");
    query.set_caller("svc");
    query.set_called("alice");
    h.receive(query);
    // These three name a call that does not exist. Together they bring one "released(old,0)" and
    // no frame, so an application asking to end a call it still shows is told that it is over.
    h.machine->releaseCall("old");
    h.machine->acceptCall("old");
    h.receive(event(kBye, "old"));
    h.settle();
    auto frames = h.link.frames();
    // The one frame answers the query: 15 is answered with 16 even when no call has that id, which
    // is what settle() builds on. Its own replies are filtered out of this list by their
    // "barrier-" ids.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].callevent(), 16u);
    EXPECT_EQ(frames[0].caller(), "svc");
    EXPECT_TRUE(frames[0].has_cause());
    EXPECT_EQ(h.link.notes(), Strings{"released(old,0)"});
}

TEST_F(CallMachineTest, OneSessionPerCallId) {
    // Even the empty call id is a call's.
    h.receive(invite(""));
    ASSERT_TRUE(h.waitForNote("incoming(0,,bob)"));
    EXPECT_EQ(h.sentFor(""), Events{kTrying});
    // The caller's cancel with its acknowledgement ends the session; without both, the count below
    // would not be 0.
    h.receive(event(kCancel, ""));
    h.receive(event(kAck, ""));
    h.settle();
    EXPECT_EQ(h.machine->sessionCount(), 0u);
    h.link.clear();

    // An id can be taken from either side: after the first invite, neither the repeated invite nor
    // an outgoing call with the same id makes a session, sends a frame or disturbs the first.
    h.receive(invite("dup"));
    h.receive(invite("dup"));
    h.machine->makeCall("dup", 0, "bob");
    h.settle();
    EXPECT_EQ(h.machine->sessionCount(), 1u);
    EXPECT_EQ(h.sentFor("dup"), Events{kTrying}) << "the second invite is dropped";
    h.receive(event(kCancel, "dup"));
    h.receive(event(kAck, "dup"));
    h.settle();
    EXPECT_EQ(h.machine->sessionCount(), 0u);
}

TEST_F(CallMachineTest, StoppingEndsCallsWithoutAWord) {
    talkIncoming("talking");
    place("outgoing");
    h.link.clear();
    h.media->clearCalls();
    // The lists are read straight after Stop(), which has ended the calls by the time it returns.
    // settle() is of no use from here on, since a stopped machine answers no barrier.
    h.machine->Stop();
    Strings calls = h.media->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "audio_stop_playout(0)"), calls.end());
    // One channel for the talking call and one for the call still being placed.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("delete_channel(", 0) == 0; }),
              2);
    EXPECT_EQ(h.machine->sessionCount(), 0u);
    // Requests, frames and media callbacks that come after the stop must be ignored without a
    // frame or note.
    h.machine->releaseCall("talking");
    h.receive(invite("late"));
    EXPECT_TRUE(h.media->fireDtmf(0, '1') == false);
    EXPECT_TRUE(h.link.frames().empty());
    EXPECT_TRUE(h.link.notes().empty());
}

// The invite carries the user data set when it leaves, not when the call
// was placed.
TEST_F(CallMachineTest, OutgoingUserDataIsReadWhenTheInviteLeaves) {
    // This harness is not started yet, so the call waits in the queue while the user data changes.
    // The fixture's running machine could send the invite before the second setUserData.
    CallMachineHarness later;
    later.machine->setUserData(2, "ward 3");
    later.machine->makeCall("c1", 0, "bob");
    later.machine->setUserData(2, "ward 9");
    later.start();
    ASSERT_TRUE(later.link.waitFor([&] { return later.link.sawFrame(kInvite, "c1"); }));
    EXPECT_EQ(later.link.frames()[0].userdata(), "ward 9");
    // Slot 1 is accepted without effect on the invite, whereas a slot that does not exist is
    // turned down with 171503.
    EXPECT_EQ(later.machine->setUserData(1, "ignored"), 0);
    EXPECT_EQ(later.machine->setUserData(3, "x"), 171503);
}

// A running machine leaves the engines alone until its first call: the
// settings made before wait for it, and the first call starts the engines,
// reads their codecs and cameras and hands them the settings, once.
TEST(CallMachineMediaStart, TheEnginesStartWithTheFirstCallOnly) {
    // The fixture is not used because its SetUp starts the engines; Run() alone leaves them
    // untouched.
    CallMachineHarness h;
    h.machine->Run();
    EXPECT_EQ(h.machine->setAudioConfigEnabled(2, false, 0), 0) << "noise suppression off";
    EXPECT_TRUE(h.media->calls().empty()) << "no engine before a call";

    h.machine->makeCall("c1", kCallTypeVoice, "bob");
    ASSERT_TRUE(h.link.waitFor([&] { return h.link.sawFrame(kInvite, "c1"); }));
    ASSERT_TRUE(h.settle());
    const Strings calls = h.media->calls();
    Strings names;
    for (const std::string& call : calls) names.push_back(call.substr(0, call.find('(')));
    // Stops the test before begin() + 6 could point past the end of a shorter list.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(Strings(names.begin(), names.begin() + 6),
              (Strings{"init_video", "init_audio", "num_of_supported_codecs_audio", "get_supported_codecs_audio",
                       "num_of_supported_codecs_video", "get_supported_codecs_video"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set_NsStatus(false,5)"), calls.end())
        << "the setting made before the call";
    EXPECT_NE(std::find(calls.begin(), calls.end(), "audio_create_channel(false)"), calls.end());

    h.media->clearCalls();
    // A second start must add nothing: if it did, its calls would stand before the mute call in
    // the list.
    h.machine->startMedia();
    EXPECT_EQ(h.machine->setMute(true), 0);
    EXPECT_EQ(h.media->calls(), Strings{"set_mute_status(true)"}) << "started once";
}

TEST_F(CallMachineTest, SettingsOfTheCallLayer) {
    // The setter reports success, but codec 7 still reads as disabled, so the result alone does
    // not tell whether a codec is in use.
    EXPECT_EQ(h.machine->setCodecEnabled(7, true), 0);
    EXPECT_FALSE(h.machine->getCodecEnabled(7));
    EXPECT_TRUE(h.machine->getCodecEnabled(0));
    h.machine->setCodecEnabled(4, false);
    EXPECT_FALSE(h.machine->getCodecEnabled(4));
    bool audio = false, video = true;
    h.machine->setCodecNack(true, false);
    h.machine->getCodecNack(audio, video);
    EXPECT_TRUE(audio);
    EXPECT_FALSE(video);

    EXPECT_EQ(h.machine->setAudioConfigEnabled(1, false, 4), 0);
    // Switching on with mode 0 changes the flag only: the 4 stored by the line before is still
    // there when it is read back.
    EXPECT_EQ(h.machine->setAudioConfigEnabled(1, true, 0), 0);
    bool enabled = false;
    int mode = 0;
    EXPECT_EQ(h.machine->getAudioConfigEnabled(1, enabled, mode), 0);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(mode, 4) << "mode 0 keeps the previous mode";
    h.media->clearCalls();
    EXPECT_EQ(h.machine->setAudioConfigEnabled(3, true, 2), -1);
    EXPECT_EQ(h.machine->getAudioConfigEnabled(3, enabled, mode), -1);
    EXPECT_TRUE(h.media->calls().empty());
    h.machine->setAudioConfigEnabled(0, false, 0);
    // Changing one setting hands all three to the engine again. The second shows the flag and mode
    // 4 stored above, the other modes being the 3 and 5 they already had.
    EXPECT_EQ(h.media->calls(), (Strings{"set_AgcStatus(false,3)", "set_RvStatus(true,4)", "set_NsStatus(true,5)"}));

    EXPECT_EQ(h.machine->enableLoudSpeaker(true), 0);
    EXPECT_TRUE(h.machine->getLoudSpeakerStatus());
    EXPECT_EQ(h.machine->setMute(true), 0);
    EXPECT_TRUE(h.machine->getMuteStatus());

    h.receive(invite("in-1"));
    ASSERT_TRUE(h.waitForNote("incoming(0,in-1,bob)"));
    // Filled with 'z' so that a missing terminator would show. Four bytes hold three characters
    // and the terminator, so "bed 12" is cut to "bed".
    char buffer[4] = {'z', 'z', 'z', 'z'};
    EXPECT_EQ(h.machine->getUserData(2, buffer, 4), 0);
    EXPECT_STREQ(buffer, "bed");
    EXPECT_EQ(h.machine->getUserData(1, buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(h.machine->getUserData(5, buffer, 4), 171503);
    // A buffer that cannot be written gives 171500, distinct from the 171503 of an unknown slot.
    EXPECT_EQ(h.machine->getUserData(2, buffer, 0), 171500);
    EXPECT_EQ(h.machine->getUserData(2, nullptr, 4), 171500);
}

// "RV", the sequence, the local hour, minute and second without leading
// zeros, eight hex digits, "@" and the address: unique even for two clients
// of one address making many calls in one second.
TEST_F(CallMachineTest, CallIdsAreUniqueAndEndWithTheLocalAddress) {
    std::string id;
    std::string time;
    // The id holds the time it was made, so the clock is read before and after, and an attempt
    // during which the second changed is repeated.
    for (int tries = 0; tries < 10 && time.empty(); ++tries) {
        const std::time_t before = std::time(nullptr);
        id = h.machine->NewCallId();
        if (std::time(nullptr) != before) continue;  // the second turned: the time is not known
        std::tm local{};
        localtime_r(&before, &local);
        time = std::to_string(local.tm_hour) + std::to_string(local.tm_min) + std::to_string(local.tm_sec);
        // Each attempt takes one sequence number, so it equals tries; at 9:05:07 the first id
        // begins "RV0957". The 3 covers "RV" and a single digit, which holds because there are at
        // most ten attempts.
        EXPECT_EQ(id.substr(0, 3 + time.size()), "RV" + std::to_string(tries) + time) << id;
    }
    ASSERT_FALSE(time.empty());
    const std::size_t at = id.find('@');
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(id.substr(at), "@10.0.0.1");
    // The shortest id has "RV", one sequence digit, three time digits and eight hex digits before
    // the "@": 14 in all. This also keeps at - 8 from going below zero in the loops.
    ASSERT_GE(at, 2u + 1 + 3 + 8);
    for (std::size_t i = 2; i < at - 8; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[i]))) << id;
    for (std::size_t i = at - 8; i < at; ++i) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i]))) << id;
    CallMachineHarness other;
    // With the same address, and ids made in the same second with the same sequence numbers, only
    // the hex digits can keep the two clients apart.
    other.machine->setLocalAddress("10.0.0.1");
    std::set<std::string> ids;
    for (int i = 0; i < 10000; ++i) {
        ids.insert(h.machine->NewCallId());
        ids.insert(other.machine->NewCallId());
    }
    EXPECT_EQ(ids.size(), 20000u) << "two clients on one host, many calls in one second";
    // An id is never longer than 64 characters: an address of 80 is cut to fit.
    h.machine->setLocalAddress(std::string(80, 'a'));
    EXPECT_EQ(h.machine->NewCallId().size(), 64u);
}

// Two clients on one host (two terminals, a test's two parties) must not
// take the same ports: a pair that another program holds is skipped.
TEST(LocalPortPoolTest, PairsAreTakenOnlyWhenBothCanBeBound) {
    // The harness gives its machine 50 pairs, which are 100 ports, so this range begins just
    // behind them.
    const int first = CallMachineHarness::firstPortOfProcess() + 100;
    LocalPortPool pool(first, 4);
    EXPECT_EQ(pool.acquire(), first);
    EXPECT_EQ(pool.acquire(), first + 2);
    // Another program holds the RTCP port of the next pair.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The third pair is first + 4 and first + 5. Holding only the odd port shows that both are
    // tried: the even one alone would still be free.
    address.sin_port = htons(static_cast<std::uint16_t>(first + 5));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(pool.acquire(), first + 6);
    EXPECT_EQ(pool.acquire(), first) << "every pair of the range is taken: the next in turn all the same";
    // Only this pair becomes free again, although it was handed out twice: one release is enough.
    pool.release(first);
    EXPECT_EQ(pool.acquire(), first) << "the range wraps";
    close(fd);
    // With the socket closed, the pair skipped before is the only one not taken and can be had at
    // last.
    EXPECT_EQ(pool.acquire(), first + 4);
}

}  // namespace
