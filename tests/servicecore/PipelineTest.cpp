/*
 * Drives the request and reply core through a harness against a fake service, and checks which
 * handler calls, reports and queue lengths result. A typical test logs in, scripts the replies for
 * a request type, sends, and waits until the recorded calls show the result; the script has to be
 * in place before the send. The login is itself a request, so the counts of requests the fake has
 * read start at one. Handlers run on other threads, hence the waiting on conditions. Tests about
 * time-outs mostly move a manual clock instead of sleeping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "servicecore/source/RVErrorCode.h"
#include "wire/PayloadScrambler.h"
#include "tests/servicecore/ServiceHarness.h"

namespace {

using fakeim::Reply;

// With type 0 the tests expect the reply to come under the type of its request; another value
// makes the fake answer with that type instead.
Reply answer(std::uint32_t code, std::string protodata = "", std::uint32_t type = 0) {
    Reply reply;
    reply.code = code;
    reply.protodata = std::move(protodata);
    reply.type = type;
    return reply;
}

// The fake reads the request but keeps this reply back until releaseHeld(), which lets a test act
// while the request is still pending.
Reply held(std::uint32_t code) {
    Reply reply = answer(code);
    reply.kind = Reply::Kind::Hold;
    return reply;
}

// Calls for one request number, in the order the handlers ran.
std::vector<std::uint32_t> codesFor(const std::vector<HandlerCall>& calls, std::uint32_t number) {
    std::vector<std::uint32_t> codes;
    for (const auto& call : calls) {
        // Pushes are left out because they answer no request, whatever number they are recorded
        // with.
        if (!call.push && call.clientNo == number) codes.push_back(call.code);
    }
    return codes;
}

TEST(Pipeline, RequestIsAnsweredThroughItsHandler) {
    ServiceHarness h;
    ASSERT_EQ(h.startResult, 0);
    ASSERT_TRUE(h.login());
    EXPECT_EQ(h.connects.load(), 1);

    // The explicit length keeps the payload independent of zero bytes. It is a frame of its own:
    // 02 for the length, then 10 07.
    h.fake.script(29, {answer(200, std::string("\x02\x10\x07", 3))});
    std::uint32_t number = h.send(29, std::string("\x03\x0a\x01z", 4));
    ASSERT_TRUE(h.waitFor([&] { return codesFor(h.calls, number).size() == 1; }));
    auto calls = h.callsSnapshot();
    EXPECT_EQ(codesFor(calls, number), std::vector<std::uint32_t>{200});
    EXPECT_EQ(calls.back().protodata, std::string("\x02\x10\x07", 3));
    // Read without waiting: by the time a result is seen, its entry must already have left the
    // table.
    EXPECT_EQ(h.pending(), 0u);

    auto requests = h.fake.requests();
    // The login is the first request, so the one under test is at index 1.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].envelope.prototype(), 29u);
    EXPECT_EQ(requests[1].envelope.protoclientno(), number);
    EXPECT_EQ(requests[1].plainData, std::string("\x03\x0a\x01z", 4));
}

TEST(Pipeline, HandlersAreFixedOnceTheThreadsRun) {
    ServiceHarness h;
    // Atomic because a handler would run on a thread of the core while the test reads the flag.
    std::atomic<bool> replaced{false};
    auto other = [&replaced](RVserviceManage&, const MsgLiteInner&) { replaced = true; };
    EXPECT_FALSE(h.manage->SetReplyHandler(29, other));
    EXPECT_FALSE(h.manage->SetPushHandler(29, other));
    EXPECT_FALSE(h.manage->SetReplyHandler(99, other)) << "a new type too";

    ASSERT_TRUE(h.login());
    h.fake.script(29, {answer(200)});
    std::uint32_t number = h.send(29);
    ASSERT_TRUE(h.waitFor([&] { return codesFor(h.calls, number).size() == 1; })) << "the handler of before";
    // Replies and pushes of one type have separate handlers, so type 29 is tried once more as a
    // push.
    h.fake.push(29, std::string("\x02\x08\x01", 3));
    ASSERT_TRUE(h.waitFor([&] {
        for (const auto& call : h.calls) {
            if (call.push && call.type == 29) return true;
        }
        return false;
    }));
    // Checked only after a reply and a push of type 29 have both been handled; earlier, false
    // would prove nothing.
    EXPECT_FALSE(replaced.load());
}

TEST(Pipeline, ServiceCodesSteerThePendingEntry) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    // 100 keeps the request pending, 202 is logged only, 200 settles it.
    h.fake.script(29, {answer(100), answer(202), answer(200)});
    std::uint32_t number = h.send(29);
    // Two calls are awaited for three replies. Had 202 reached the handler, the list would begin
    // 100, 202 and the next check would fail.
    ASSERT_TRUE(h.waitFor([&] { return codesFor(h.calls, number).size() == 2; }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), number), (std::vector<std::uint32_t>{100, 200}));
    EXPECT_TRUE(h.waitFor([&] { return h.pending() == 0; }));

    // A service error code is passed on unchanged.
    h.fake.script(23, {answer(520003)});
    std::uint32_t failing = h.send(23);
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, failing).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), failing), std::vector<std::uint32_t>{520003});
}

TEST(Pipeline, ReplyOfAnotherTypeFailsTheRequestAndIsStillHandled) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    // The request has type 27 and its reply says 29, while the request number still matches.
    h.fake.script(27, {answer(200, "", 29)});
    std::uint32_t number = h.send(27);
    ASSERT_TRUE(h.waitFor([&] { return codesFor(h.calls, number).size() == 2; }));
    auto calls = h.callsSnapshot();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // type, code
    for (const auto& call : calls) {
        if (call.clientNo == number) seen.push_back({call.type, call.code});
    }
    // One reply gives two calls: first the reply under its own type 29, then a local TYPE_MISMATCH
    // under type 27, which settles the request.
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{29, 200}, {27, rvcode::TYPE_MISMATCH}}));
    EXPECT_EQ(h.pending(), 0u);
}

// The request's own reply, coming after a reply of another type, is handled
// too: a second result for the same number.
TEST(Pipeline, AReplyAfterAMismatchIsASecondResult) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    h.fake.script(27, {answer(200, "", 29), answer(200)});
    std::uint32_t number = h.send(27);
    // Counts type 27 alone, so the mismatching reply of type 29 is not among the results. The
    // lambda reads h.calls without locking, which is why the mutex is taken before its use outside
    // waitFor.
    auto resultsOfType27 = [&] {
        std::vector<std::uint32_t> codes;
        for (const auto& call : h.calls) {
            if (!call.push && call.clientNo == number && call.type == 27) codes.push_back(call.code);
        }
        // Sorted so that the check does not depend on whether the mismatch or the late reply was
        // handled first; 200 is the smaller code.
        std::sort(codes.begin(), codes.end());
        return codes;
    };
    ASSERT_TRUE(h.waitFor([&] { return resultsOfType27().size() == 2; }));
    std::lock_guard lock(h.mutex);
    EXPECT_EQ(resultsOfType27(), (std::vector<std::uint32_t>{200, rvcode::TYPE_MISMATCH}));
}

TEST(Pipeline, UnansweredRequestTimesOutAndItsLateReplyIsASecondResult) {
    ServiceHarness h;
    h.useManualClock();
    ASSERT_TRUE(h.login());
    h.fake.script(29, {held(200)});
    std::uint32_t number = h.send(29);
    // Two requests are the login and this one. Waiting for it makes sure the fake has the reply in
    // hand before the clock moves.
    ASSERT_TRUE(h.fake.waitForRequests(2, 5000));
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 1; }));

    // Taken before the clock moves, so that the probe sent by the time-out counts as new.
    int beatsBefore = h.fake.beatsReceived();
    // After this step the age equals the time-out exactly, which does not expire the request; one
    // more millisecond does.
    h.advanceClock(h.manage->ReplyTimeoutMs());  // not yet more than the time-out
    h.advanceClock(1);
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, number).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), number), std::vector<std::uint32_t>{rvcode::TIME_OUT_RESPONSE});
    EXPECT_EQ(h.pending(), 0u);
    // The time-out probes the connection with a keep-alive at once.
    EXPECT_TRUE(h.fake.waitForBeats(beatsBefore + 2, 5000));

    // The reply that finally comes is handled under its type as well.
    h.fake.releaseHeld();
    ASSERT_TRUE(h.waitFor([&] { return codesFor(h.calls, number).size() == 2; }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), number), (std::vector<std::uint32_t>{rvcode::TIME_OUT_RESPONSE, 200}));
    EXPECT_EQ(h.pending(), 0u);
}

// Requests that time out together probe the connection with one keep-alive:
// one unanswered beat is no reason yet to close the link.
TEST(Pipeline, TimeOutsTogetherProbeWithOneKeepAlive) {
    ServiceHarness h;
    h.transport.eXosip_set_keep_alive_interval_qpr(3600000);  // no periodic pass meanwhile
    h.useManualClock(os_get_time_ms());
    ASSERT_TRUE(h.login());
    // The probe stays unanswered, so a second one on top of it could count against the connection.
    h.fake.setAnswerBeats(false);
    // An empty script means that the fake reads the request and sends no reply.
    h.fake.script(23, {});
    std::vector<std::uint32_t> numbers;
    for (int i = 0; i < 5; ++i) numbers.push_back(h.send(23));
    // All five have to be in the table before the clock moves, or they would not expire in the
    // same pass.
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 5; }));
    const int beats = h.fake.beatsReceived();

    h.advanceClock(h.manage->ReplyTimeoutMs() + 1);
    ASSERT_TRUE(h.waitFor([&] {
        for (std::uint32_t number : numbers) {
            // Compares the whole list, so each request must have exactly one result.
            if (codesFor(h.calls, number) != std::vector<std::uint32_t>{rvcode::TIME_OUT_RESPONSE}) return false;
        }
        return true;
    }));
    // A request queued now leaves after the probe.
    h.fake.script(29, {answer(200)});
    // This request serves as a barrier: once it is answered, any keep-alive queued before it has
    // reached the fake and been counted.
    std::uint32_t after = h.send(29);
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, after).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), after), std::vector<std::uint32_t>{200});
    // The fake counts bytes. A probe for each of the five requests would have added 10 instead of
    // 2.
    EXPECT_EQ(h.fake.beatsReceived(), beats + 2) << "one keep-alive of two bytes";
    EXPECT_EQ(h.fake.connectionCount(), 1u);
    std::lock_guard lock(h.mutex);
    EXPECT_TRUE(h.reports.empty());
}

// Pending requests are kept in the order they were sent: the next time-out
// is the oldest one's, a reply takes its request out of that order, and the
// time-outs come one by one as each request's time runs out.
TEST(Pipeline, TimeOutsFollowTheSendOrder) {
    ServiceHarness h;
    h.transport.eXosip_set_keep_alive_interval_qpr(3600000);  // no periodic pass meanwhile
    h.useManualClock(os_get_time_ms());
    ASSERT_TRUE(h.login());
    // The steps below move the clock by 10000 before the first expiry, so the time-out has to be
    // longer than that.
    const std::int64_t timeout = h.manage->ReplyTimeoutMs();
    h.fake.script(29, {held(200)});
    h.fake.script(23, {});
    const std::uint32_t answered = h.send(29);
    // Waiting for the entry before the clock moves fixes the send time: the three requests are
    // sent at 0, 5000 and 10000 on the manual clock.
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 1; }));
    h.advanceClock(5000);
    const std::uint32_t middle = h.send(23);
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 2; }));
    h.advanceClock(5000);
    const std::uint32_t youngest = h.send(23);
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 3; }));
    // The oldest request was sent at 0 and expires once its age exceeds the time-out, at timeout +
    // 1. The clock stands at 10000, which leaves timeout - 10000 + 1.
    EXPECT_EQ(h.manage->NextTimeOut(), timeout - 10000 + 1);

    // Pending means written; the fake holds the reply only once it has read it.
    ASSERT_TRUE(h.fake.waitForRequests(4, 5000));
    h.fake.releaseHeld();
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, answered).empty(); }));
    // The middle request, sent at 5000, is now the oldest and falls due at timeout + 5001, seen
    // from 10000.
    EXPECT_EQ(h.manage->NextTimeOut(), timeout - 5000 + 1) << "the answered request no longer counts";

    // Moves the clock to timeout + 5001. The middle request is then timeout + 1 old and expires;
    // the youngest is timeout - 4999 old and stays.
    h.advanceClock(timeout - 5000 + 1);
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, middle).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), middle), std::vector<std::uint32_t>{rvcode::TIME_OUT_RESPONSE});
    EXPECT_TRUE(codesFor(h.callsSnapshot(), youngest).empty());
    EXPECT_EQ(h.pending(), 1u);
    // The youngest falls due at timeout + 10001, and the clock stands at timeout + 5001.
    EXPECT_EQ(h.manage->NextTimeOut(), 5000);

    h.advanceClock(5000);
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, youngest).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), youngest), std::vector<std::uint32_t>{rvcode::TIME_OUT_RESPONSE});
    EXPECT_EQ(codesFor(h.callsSnapshot(), answered), std::vector<std::uint32_t>{200});
    EXPECT_EQ(h.pending(), 0u);
}

// A burst leaves whole, in the order it was queued, without waiting for any
// reply: every request of it is pending at once, and a request put at the
// head afterwards follows it.
TEST(Pipeline, ABurstLeavesWholeInItsOrder) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    // The script holds for each request of type 23, so each of the 300 gets its own held reply.
    h.fake.script(23, {held(200)});
    std::vector<std::uint32_t> burst;
    for (int i = 0; i < 300; ++i) burst.push_back(h.send(23));
    ASSERT_TRUE(h.fake.waitForRequests(1 + burst.size(), 10000));
    // With the replies held, a full table shows that sending did not wait for an answer. Fewer
    // entries would mean that requests were held back.
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == burst.size(); }));
    EXPECT_EQ(h.manage->ReqQueueLength(), 0u);

    // AsynSendProtoData writes the new request number into this variable, which the checks below
    // use to find the request.
    std::uint32_t urgent = 0;
    const std::string payload("\x02\x08\x01", 3);
    EnvelopeOptions atHead;
    // The head of the queue puts a request before those still queued. The queue is empty by now,
    // so this one arrives last.
    atHead.atHead = true;
    ASSERT_EQ(h.manage->AsynSendProtoData(urgent, 27, reinterpret_cast<const std::uint8_t*>(payload.data()),
                                          payload.size(), atHead),
              0);
    ASSERT_TRUE(h.fake.waitForRequests(2 + burst.size(), 5000));
    EXPECT_EQ(h.fake.requests().back().envelope.protoclientno(), urgent);

    h.fake.releaseHeld();
    // 300 handler calls may take a while, hence the longer limit passed at the end.
    ASSERT_TRUE(h.waitFor(
        [&] {
            for (std::uint32_t number : burst) {
                if (codesFor(h.calls, number).empty()) return false;
            }
            return true;
        },
        10000));
    std::vector<std::uint32_t> sentOrder;
    for (const auto& request : h.fake.requests()) {
        // Leaves out the login and the request put at the head, which have other types.
        if (request.envelope.prototype() == 23) sentOrder.push_back(request.envelope.protoclientno());
    }
    // The numbers were noted in the order of the send calls, so equality shows that none was lost,
    // repeated or moved.
    EXPECT_EQ(sentOrder, burst);
    auto calls = h.callsSnapshot();
    for (std::uint32_t number : burst) EXPECT_EQ(codesFor(calls, number), std::vector<std::uint32_t>{200}) << number;
    EXPECT_TRUE(h.waitFor([&] { return codesFor(h.calls, urgent) == std::vector<std::uint32_t>{200}; }));
}

// There is no manual clock here: the time-out has to fall due by itself, without advanceClock to
// set it off.
TEST(Pipeline, ShortenedReplyTimeOut) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    // Shortened only now: on a loaded machine the login itself may take longer.
    h.manage->SetReplyTimeoutMs(50);
    h.fake.script(23, {});
    std::uint32_t number = h.send(23);
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, number).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), number), std::vector<std::uint32_t>{rvcode::TIME_OUT_RESPONSE});
}

TEST(Pipeline, LoginCancelsTheRequestsWaitingOnTheOldConnection) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    h.fake.script(23, {});
    std::uint32_t a = h.send(23), b = h.send(23), c = h.send(23);
    // The requests must be in the table before the new login goes out, since those waiting there
    // are the ones it cancels.
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 3; }));
    std::size_t before = h.callsSnapshot().size();

    std::uint32_t login = h.send(20);
    // Five new calls: two for the login, codes 100 and 200, and one for each cancelled request.
    ASSERT_TRUE(h.waitFor([&] { return h.calls.size() == before + 5; }));
    auto calls = h.callsSnapshot();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;  // number, code
    for (std::size_t i = before; i < calls.size(); ++i) order.push_back({calls[i].clientNo, calls[i].code});
    // The cancelled requests are answered in the order they were sent, after the login's 100 and
    // before its 200. A handler can therefore rely on the old requests being finished when the
    // login succeeds.
    EXPECT_EQ(order, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{login, 100},
                                                                           {a, rvcode::CANCELLED_BY_LOGIN},
                                                                           {b, rvcode::CANCELLED_BY_LOGIN},
                                                                           {c, rvcode::CANCELLED_BY_LOGIN},
                                                                           {login, 200}}));
    EXPECT_EQ(h.pending(), 0u);
}

TEST(Pipeline, SendFailuresAreAnsweredLocally) {
    ServiceHarness h;
    // Without a connection a request (send mode -1) is not written.
    std::uint32_t number = h.send(29);
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, number).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), number), std::vector<std::uint32_t>{rvcode::SEND_FAILED});
    // The failed send shows twice: as the result of the request and as a report with the
    // transport's own code.
    EXPECT_TRUE(h.waitForReport(static_cast<int>(rvcode::TCP_SEND_NO_CONNECTION)));

    // A login (send mode -2) to a port where nobody listens.
    h.fake.stop();
    std::uint32_t login = h.send(20);
    ASSERT_TRUE(h.waitFor([&] { return codesFor(h.calls, login).size() == 2; }));
    // The service is stopped, so the 100 cannot come from it: the core gives it locally before the
    // attempt to connect fails.
    EXPECT_EQ(codesFor(h.callsSnapshot(), login), (std::vector<std::uint32_t>{100, rvcode::SEND_FAILED}));
    EXPECT_EQ(h.pending(), 0u);
}

TEST(Pipeline, DroppedConnectionIsReportedAndPendingRequestsFail) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    // Makes the harness answer the connection error with a new login. That login is what settles
    // the pending request below, hence the code CANCELLED_BY_LOGIN and not a send or receive
    // error.
    h.reloginOnConnectError = true;
    h.fake.script(23, {});
    std::uint32_t number = h.send(23);
    // The request has to be pending before the connection drops; otherwise it could fail as a send
    // instead.
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 1; }));

    h.fake.dropConnections();
    ASSERT_TRUE(h.waitForReport(static_cast<int>(rvcode::TCP_RECEIVE_FAILED)));
    ASSERT_TRUE(h.waitFor([&] { return !codesFor(h.calls, number).empty(); }));
    EXPECT_EQ(codesFor(h.callsSnapshot(), number), std::vector<std::uint32_t>{rvcode::CANCELLED_BY_LOGIN});
    // The new login connects again.
    EXPECT_TRUE(h.fake.waitForConnections(1, 5000));
    // The first connect belongs to the login at the start, the second to the one sent after the
    // drop.
    EXPECT_TRUE(h.waitFor([&] { return h.connects.load() == 2; }));
}

TEST(Pipeline, BadLengthsCloseTheConnection) {
    // Each round has its own harness because the first round ends with its connection closed.
    // Round 0 sends a length that is too large, round 1 sends garbage, and both must end in the
    // same report.
    for (int garbage = 0; garbage < 2; ++garbage) {
        ServiceHarness h;
        ASSERT_TRUE(h.login());
        if (garbage) {
            h.fake.sendGarbage();
        } else {
            h.fake.sendOversizeLength();
        }
        EXPECT_TRUE(h.waitForReport(static_cast<int>(rvcode::TCP_FRAME_TOO_LONG))) << garbage;
        EXPECT_TRUE(h.waitFor([&] { return h.fake.connectionCount() == 0; })) << garbage;
    }
}

// While the handlers fall behind, received frames wait in the response
// queue; none is lost and they are handled in the order they came.
TEST(Pipeline, ReceivedFramesWaitInTheResponseQueue) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    std::size_t before = h.callsSnapshot().size();
    {
        std::lock_guard lock(h.mutex);
        // Set under the mutex because the handlers read it on another thread. From here on, a
        // handler that is called waits until the flag is cleared.
        h.holdHandlers = true;
    }
    MsgLiteInner push;
    push.set_prototype(19);
    // Writes into the one shared push and returns the finished frame, so a later call does not
    // change frames already made.
    auto frameOf = [&push](int i) {
        push.set_protodata(std::to_string(i));
        return fakeim::FakeImService::frame(push);
    };
    h.fake.sendRaw(frameOf(0));
    // The first frame goes out alone and has to be in its handler before the others follow. Only
    // then is the queue length exact: 19 waiting and one in hand.
    ASSERT_TRUE(h.waitFor([&] { return h.handlersWaiting == 1; })) << "the first frame's handler waits";
    std::string frames;
    for (int i = 1; i < 20; ++i) frames += frameOf(i);
    // The 19 frames go out as one block, so the receiver also has to cut them apart.
    h.fake.sendRaw(frames);
    EXPECT_TRUE(h.waitFor([&] { return h.manage->ResQueueLength() == 19; })) << "the others wait in the queue";
    {
        std::lock_guard lock(h.mutex);
        h.holdHandlers = false;
        // Wakes the waiting handler. Without it the handler could go on sleeping although the flag
        // is cleared.
        h.changed.notify_all();
    }
    ASSERT_TRUE(h.waitFor([&] { return h.calls.size() == before + 20; }));
    auto calls = h.callsSnapshot();
    // Each frame carries its index as text, so this checks both that none is missing and that the
    // order held.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(calls[before + i].protodata, std::to_string(i));
}

TEST(Pipeline, PushesArriveWholeFromSplitAndCoalescedStreams) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    std::size_t before = h.callsSnapshot().size();

    auto pushFrame = [](std::uint32_t type, const std::string& data) {
        MsgLiteInner envelope;
        envelope.set_prototype(type);
        envelope.set_protodata(data);
        return fakeim::FakeImService::frame(envelope);
    };
    // A frame that comes in pieces must be put together again before it is handled; its 300-byte
    // payload also needs a two-byte length.
    h.fake.sendInPieces(pushFrame(19, std::string(300, 'a')), 7);
    // Three frames and a keep-alive of two zero bytes go out together. The zeros are empty frames
    // and must not reach a handler, so four calls are expected in total and not six.
    h.fake.sendRaw(pushFrame(19, "b") + std::string(2, '\0') + pushFrame(126, "c") + pushFrame(19, "d"));
    ASSERT_TRUE(h.waitFor([&] { return h.calls.size() == before + 4; }));
    auto calls = h.callsSnapshot();
    std::vector<std::string> data;
    for (std::size_t i = before; i < calls.size(); ++i) {
        EXPECT_TRUE(calls[i].push);
        data.push_back(calls[i].protodata);
    }
    EXPECT_EQ(data, (std::vector<std::string>{std::string(300, 'a'), "b", "c", "d"}));
}

TEST(Pipeline, ScrambledPushIsRestoredWithThePayloadKey) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    std::string inner("\x04\x0a\x02hi", 5);
    h.fake.push(19, inner, true);
    ASSERT_TRUE(h.waitFor([&] { return !h.calls.empty() && h.calls.back().push; }));
    HandlerCall push = h.callsSnapshot().back();
    // For a scrambled payload this field carries the length of the plain data, here 5, and
    // DecryptPayload needs it to restore the text.
    EXPECT_EQ(push.protoencrypt, inner.size());
    // The handler gets the payload still scrambled; restoring it is left to whoever reads it, as
    // done below.
    EXPECT_NE(push.protodata, inner);
    std::string plain;
    ASSERT_EQ(DecryptPayload(push.protodata, push.protoencrypt, kDefaultPayloadKey, plain), 0);
    EXPECT_EQ(plain, inner);
}

TEST(Pipeline, FramesWithoutHandlerTakeTheConnectorErrorRule) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    MsgLiteInner push;
    push.set_prototype(77);
    // 549999 and 560000 lie just outside the range that is reported, so of these three only 555555
    // may appear.
    for (std::uint32_t code : {549999u, 555555u, 560000u}) {
        push.set_protoerrorcode(code);
        h.fake.sendRaw(fakeim::FakeImService::frame(push));
    }
    MsgLiteInner noType;
    noType.set_protoerrorcode(550001);
    h.fake.sendRaw(fakeim::FakeImService::frame(noType));
    // Two reports are expected from four frames: 555555 with an unhandled type and 550001 with no
    // type set.
    ASSERT_TRUE(h.waitFor([&] { return h.connectorStates.size() == 2; }));
    // A later frame proves that nothing else was reported.
    h.fake.push(19, "x");
    ASSERT_TRUE(h.waitFor([&] { return !h.calls.empty() && h.calls.back().push; }));
    std::lock_guard lock(h.mutex);
    EXPECT_EQ(h.connectorStates, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 555555}, {0, 550001}}));
}

TEST(Pipeline, CallFramesGoToTheCallLayer) {
    ServiceHarness h;
    h.useManualClock();
    // Without a connection a call frame fails with Connector_Err and no reply.
    h.sendCallFrame("call-1");
    ASSERT_TRUE(h.waitFor([&] { return h.callEvents.size() == 1; }));
    EXPECT_EQ(h.callEvents[0], (std::pair<int, std::string>{kCallEventConnectorErr, "call-1"}));

    ASSERT_TRUE(h.login());
    std::size_t callsBefore = h.callsSnapshot().size();
    // A pushed call frame leaves the receive path before the response queue.
    MsgLiteInner push;
    push.set_prototype(127);
    push.set_protodata("sdp");
    std::string pushed = fakeim::FakeImService::frame(push);
    h.fake.sendRaw(pushed);
    ASSERT_TRUE(h.waitFor([&] { return h.callFrames.size() == 1; }));
    // The call layer gets the frame as it was on the wire, length prefix included, and not the
    // parsed payload.
    EXPECT_EQ(h.callFrames[0], pushed);

    // An unanswered call frame expires with Connector_Expired and leaves the table.
    h.fake.script(127, {});
    h.sendCallFrame("call-2");
    // Call frames are kept in the same table as other requests, so the same time-out applies to
    // them.
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 1; }));
    h.advanceClock(h.manage->ReplyTimeoutMs() + 1);
    ASSERT_TRUE(h.waitFor([&] { return h.callEvents.size() == 2; }));
    EXPECT_EQ(h.callEvents[1], (std::pair<int, std::string>{kCallEventConnectorExpired, "call-2"}));
    EXPECT_EQ(h.pendingAtCallEvents[1], 0u) << "raised after the entry left the table";
    EXPECT_EQ(h.pending(), 0u);
    // The handlers for replies and pushes saw nothing of the pushed, the failed or the expired
    // call frame.
    EXPECT_EQ(h.callsSnapshot().size(), callsBefore);
}

TEST(Pipeline, LoginToAConnectionThatNeverBecomesUsable) {
    // A listener whose backlog is full: a further connect never completes.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at 0, so the system picks a free one; getsockname below reads back which.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    // This connection takes the one place in the queue of the listener, which never accepts, so
    // the login's connect is left hanging instead of being refused.
    int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    ServiceHarness h;
    // Shortened so that the hanging connect is given up quickly.
    h.transport.eXosip_set_connect_timeout_qpr(50);
    h.manage->SetServiceAddress("127.0.0.1", ntohs(address.sin_port));
    std::uint32_t login = h.send(20);
    ASSERT_TRUE(h.waitFor([&] { return codesFor(h.calls, login).size() == 2; }));
    // A connect that hangs ends in CONNECTION_NOT_USABLE, unlike a port where nobody listens,
    // which gives SEND_FAILED.
    EXPECT_EQ(codesFor(h.callsSnapshot(), login), (std::vector<std::uint32_t>{100, rvcode::CONNECTION_NOT_USABLE}));
    h.transport.eXosip_set_connect_timeout_qpr(3000);
    ::close(filler);
    ::close(listener);
}

// The stop answers nothing: the requests still waiting get no result.
TEST(Pipeline, StopLeavesTheRequestsStillWaitingUnanswered) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    h.fake.script(23, {});
    std::vector<std::uint32_t> numbers{h.send(23), h.send(23), h.send(23)};
    ASSERT_TRUE(h.waitFor([&] { return h.pending() == 3; }));
    h.manage->Stop();
    auto calls = h.callsSnapshot();
    for (std::uint32_t number : numbers) EXPECT_TRUE(codesFor(calls, number).empty()) << number;
    // The entries are still in the table after the stop: they were neither answered nor removed.
    EXPECT_EQ(h.pending(), 3u);
}

TEST(Pipeline, StopJoinsTheThreadsAndIsIdempotent) {
    ServiceHarness h;
    ASSERT_TRUE(h.login());
    h.manage->Stop();
    // The second call must return without trying to join threads that are already joined.
    h.manage->Stop();
    // Nothing runs any more: a queued request stays queued.
    h.send(29);
    EXPECT_EQ(h.manage->ReqQueueLength(), 1u);
    h.manage->Start();  // no restart once stopping has begun
    // This wait is meant to run out: the request must still be queued after 300 ms.
    EXPECT_FALSE(h.waitFor([&] { return h.manage->ReqQueueLength() == 0; }, 300))
        << "a restarted request thread would have taken the request";

    // A frame that still arrives waits in the response queue: no response
    // thread is started again to hand it to a handler of a core that goes.
    const std::size_t calls = h.callsSnapshot().size();
    h.fake.push(19, "late");
    // Stop() ended the handling of frames but not their arrival, so the frame still gets as far as
    // the queue.
    ASSERT_TRUE(h.waitFor([&] { return h.manage->ResQueueLength() == 1; }));
    EXPECT_FALSE(h.waitFor([&] { return h.calls.size() > calls; }, 300)) << "a restarted response thread handled it";
}

}  // namespace
