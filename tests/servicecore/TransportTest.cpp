/*
 * Runs the transport over real loopback sockets and checks its return codes and the events it
 * reports. For each fixture test a fake service is started first, then the transport with
 * callbacks that store what they get, and the test sends frames and compares both sides. Callbacks
 * can run on other threads, so the stored lists are read under a mutex, and events that arrive
 * later are polled for with a time limit. Some tests replace process-wide hooks such as the clock,
 * the name service or the log gate, and must put them back before they end.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/RVErrorCode.h"
#include "tcp/exosip/source/AddressLookup.h"
#include "tcp/exosip/source/os_thread.h"
#include "tcp/exosip/source/os_time.h"
#include "tcp/exosip/source/transport_qpr.h"
#include "tests/support/fakeim/FakeImService.h"

namespace {

// The transport alone against the fake service, with its callbacks recorded.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = fake.start();
        // The port is needed by each later send, so a service that did not start ends the test
        // here.
        ASSERT_GT(port, 0);
        eXosip_callbacks_qpr callbacks;
        callbacks.connectError = [this](int reason, const std::string&, int, int) {
            std::lock_guard lock(mutex);
            reports.push_back(reason);
        };
        callbacks.receivedFrame = [this](std::vector<std::uint8_t> frame, const std::string&, int) {
            std::lock_guard lock(mutex);
            frames.emplace_back(frame.begin(), frame.end());
        };
        callbacks.logLine = [this](const char*, int, const std::string& text) {
            std::lock_guard lock(mutex);
            logLines.push_back(text);
        };
        callbacks.keepAliveRelogin = [this] { ++relogins; };
        callbacks.connectOk = [this](const std::string& remoteIp, int remotePort, const std::string& localIp) {
            std::lock_guard lock(mutex);
            connected.push_back(remoteIp + ":" + std::to_string(remotePort) + " from " + localIp);
        };
        ASSERT_EQ(transport.eXosip_init_qpr(callbacks), 0);
    }
    void TearDown() override {
        // The transport stops first. In the other order it could still see the service go away and
        // report a lost connection, as SendModes shows.
        transport.eXosip_quit_qpr();
        fake.stop();
    }

    int sendFrame(int mode, std::uint32_t type = 29) {
        MsgLiteInner envelope;
        envelope.set_prototype(type);
        // The number is raised before use, so the first frame of a test carries 1 and no two
        // frames sent through this helper share a number.
        envelope.set_protoclientno(++number);
        std::string frame = fakeim::FakeImService::frame(envelope);
        return transport.send_message_qpr(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size(),
                                          "127.0.0.1", port, mode);
    }
    std::vector<int> reportsSnapshot() {
        std::lock_guard lock(mutex);
        return reports;
    }
    bool waitForReport(int reason) {
        // Polls up to 2500 times with a 2 ms pause, so it gives up after about 5 seconds. The
        // mutex is held only while the list is copied, which lets callbacks add reports between
        // two looks.
        for (int i = 0; i < 2500; ++i) {
            auto seen = reportsSnapshot();
            if (std::find(seen.begin(), seen.end(), reason) != seen.end()) return true;
            os_usleep(2000);
        }
        return false;
    }
    // Sends a request and waits for its reply: everything the service sent
    // before has been read by then.
    void roundTrip() {
        // The count is taken before the send; taken afterwards, it could already include a quick
        // reply and the loop would wait for a second one that never comes.
        std::size_t before;
        {
            std::lock_guard lock(mutex);
            before = frames.size();
        }
        // The fatal checks of GoogleTest need a function that returns void, and they leave only
        // this helper, not the test that called it.
        ASSERT_EQ(sendFrame(kSendExistingOnly), 0);
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                if (frames.size() > before) return;
            }
            os_usleep(2000);
        }
        FAIL() << "no reply";
    }

    fakeim::FakeImService fake;
    TransportBlock transport;
    int port = 0;
    std::uint32_t number = 0;
    // Guards the four lists below. The re-login counter is atomic instead, and the frame number is
    // touched only by the test's own thread.
    std::mutex mutex;
    std::vector<int> reports;
    std::vector<std::string> frames;
    std::vector<std::string> logLines;
    std::vector<std::string> connected;
    std::atomic<int> relogins{0};
};

TEST_F(TransportTest, SendModes) {
    // -1 uses only an existing connection.
    EXPECT_LT(sendFrame(kSendExistingOnly), 0);
    // Read without waiting, so the report has to be made before the failing send returns.
    EXPECT_EQ(reportsSnapshot(), std::vector<int>{static_cast<int>(rvcode::TCP_SEND_NO_CONNECTION)});
    // -2 connects first.
    EXPECT_EQ(sendFrame(kSendConnectIfNeeded), 0);
    ASSERT_TRUE(fake.waitForRequests(1, 5000));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(connected.size(), 1u);
        // rfind with position 0 tests for a prefix, so text after the local address would be
        // accepted.
        EXPECT_EQ(connected[0].rfind("127.0.0.1:" + std::to_string(port) + " from 127.0.0.1", 0), 0u);
    }
    // Now -1 finds the connection, and -2 does not connect twice.
    EXPECT_EQ(sendFrame(kSendExistingOnly), 0);
    EXPECT_EQ(sendFrame(kSendConnectIfNeeded), 0);
    ASSERT_TRUE(fake.waitForRequests(3, 5000));
    EXPECT_EQ(fake.connectionCount(), 1u);

    // The service goes away: the lost connection is reported, and -2 to a
    // port where nobody listens fails without a report.
    fake.stop();
    // The loss must be noticed before the next send; until then the transport may still hold the
    // old connection and use it. The count taken afterwards then shows whether the failed connect
    // added a report.
    ASSERT_TRUE(waitForReport(static_cast<int>(rvcode::TCP_RECEIVE_FAILED)));
    std::size_t reportCount = reportsSnapshot().size();
    EXPECT_LT(sendFrame(kSendConnectIfNeeded), 0);
    EXPECT_EQ(reportsSnapshot().size(), reportCount);
}

TEST_F(TransportTest, ABatchOfFramesArrivesWholeAndInOrder) {
    std::vector<std::string> frames;
    for (std::uint32_t n = 1; n <= 100; ++n) {
        MsgLiteInner envelope;
        envelope.set_prototype(29);
        envelope.set_protoclientno(n);
        envelope.set_protodata(std::string(n * 7, 'p'));
        frames.push_back(fakeim::FakeImService::frame(envelope));
    }
    // The batch holds pointers into the strings, so it is built only once the list of frames is
    // complete: a growing vector may move its strings.
    std::vector<OutFrame> batch;
    for (const std::string& frame : frames) {
        batch.push_back({reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size()});
    }
    ASSERT_EQ(transport.send_messages_qpr(batch, "127.0.0.1", port, kSendConnectIfNeeded), 0);
    ASSERT_TRUE(fake.waitForRequests(frames.size(), 5000));
    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), frames.size());
    for (std::uint32_t n = 1; n <= frames.size(); ++n) {
        EXPECT_EQ(requests[n - 1].envelope.protoclientno(), n);
        // Payloads grow from 7 to 700 bytes, so a frame that was cut, merged or swapped shows up
        // as a wrong size or number.
        EXPECT_EQ(requests[n - 1].envelope.protodata().size(), n * 7);
    }
}

TEST_F(TransportTest, UnansweredKeepAlivesCloseTheConnection) {
    ASSERT_EQ(sendFrame(kSendConnectIfNeeded), 0);
    roundTrip();
    // Answered beats keep the count at zero.
    for (int i = 0; i < 6; ++i) {
        transport.eXosip_keep_alive(0);
        // The round trip makes sure the answer to the beat has been read before the next pass
        // counts.
        roundTrip();
    }
    EXPECT_TRUE(reportsSnapshot().empty());
    EXPECT_EQ(relogins.load(), 6);  // a pass that closed nothing offers a re-login

    fake.setAnswerBeats(false);
    for (int i = 0; i < 4; ++i) {
        transport.eXosip_keep_alive(0);
        // Ordinary requests are still answered here, and these replies do not reset the count of
        // unanswered beats.
        roundTrip();
    }
    EXPECT_TRUE(reportsSnapshot().empty());
    // Passes one to four find 0, 1, 2 and 3 beats unanswered, which is still allowed. The fifth
    // finds 4 and closes the connection, so it offers no re-login and the counter stays at 6 + 4 =
    // 10.
    transport.eXosip_keep_alive(0);  // the fifth: more than 3 went unanswered
    EXPECT_EQ(reportsSnapshot(), std::vector<int>{static_cast<int>(rvcode::TCP_KEEPALIVE_UNANSWERED)});
    EXPECT_EQ(relogins.load(), 10);

    transport.eXosip_keep_alive(0);  // nothing left to probe
    EXPECT_EQ(reportsSnapshot().back(), static_cast<int>(rvcode::TCP_KEEPALIVE_NO_CONNECTION));
}

TEST_F(TransportTest, KeepAlivePassIsDueByItsInterval) {
    transport.eXosip_set_keep_alive_interval_qpr(60000);
    EXPECT_EQ(transport.eXosip_keep_alive_interval_qpr(), 60000);
    std::int64_t now = 5000000;
    os_set_clock([&now] { return now; });
    EXPECT_EQ(transport.eXosip_keep_alive(0), 60000);  // kind 0 always runs
    now += 20000;
    // The result is the time left until the next pass: 60000 - 20000 = 40000.
    EXPECT_EQ(transport.eXosip_keep_alive(1), 40000);
    now += 40000;
    EXPECT_EQ(transport.eXosip_keep_alive(1), 60000);  // due: a pass ran
    now -= 200000;                                     // the clock moved back
    // The last pass now seems to lie 200000 ms ahead. The wait must still be one interval at most,
    // not 260000 ms, or keep-alives would pause until the clock caught up.
    EXPECT_EQ(transport.eXosip_keep_alive(1), 60000);
    // The clock function refers to a local variable, so it must be removed before this test
    // returns.
    os_set_clock(nullptr);
    transport.eXosip_set_keep_alive_interval_qpr(15000);
}

TEST_F(TransportTest, StartAndStopTwice) {
    transport.eXosip_quit_qpr();
    EXPECT_FALSE(transport.eXosip_running_qpr());
    // Both arguments of -1 ask for a wait without limit, yet a stopped transport must return at
    // once.
    EXPECT_EQ(transport.tool_select(-1, -1), -2);  // the pipes are gone
    EXPECT_EQ(transport.tool_1_select(0, 0), -2);
    transport.eXosip_quit_qpr();  // only logs

    eXosip_callbacks_qpr callbacks;
    std::vector<std::string> lines;
    std::mutex linesMutex;
    callbacks.logLine = [&](const char*, int, const std::string& text) {
        std::lock_guard lock(linesMutex);
        lines.push_back(text);
    };
    ASSERT_EQ(transport.eXosip_init_qpr(callbacks), 0);
    // A second start while running is refused and logs the line looked for at the end; the running
    // transport is left to be stopped normally.
    EXPECT_EQ(transport.eXosip_init_qpr(callbacks), -1);
    transport.eXosip_quit_qpr();
    ASSERT_EQ(transport.eXosip_init_qpr(callbacks), 0);
    transport.eXosip_quit_qpr();
    transport_log("f", 1, "ignored after the stop");
    ASSERT_EQ(transport.eXosip_init_qpr(callbacks), 0);
    transport.eXosip_quit_qpr();
    transport.eXosip_quit_qpr();
    // The callback writes to locals of this test, so the transport has been stopped before they
    // are read and go out of scope.
    std::lock_guard lock(linesMutex);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "eXosip: already started!\n"), lines.end());
}

// The core gates the lines with its trace switch: a line nobody wants is not
// even formatted.
std::atomic<bool> g_linesWanted{false};

TEST_F(TransportTest, LogGateLetsLinesThroughOnlyWhileItSaysSo) {
    transport_set_log_gate([] { return g_linesWanted.load(); });
    transport_log("f", 1, "line while closed");
    g_linesWanted = true;
    transport_log("f", 2, "line while open");
    // The flag is still true here, but without a gate it no longer matters: lines then pass
    // unconditionally.
    transport_set_log_gate(nullptr);
    transport_log("f", 3, "line without a gate");
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "line while closed"), 0);
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "line while open"), 1);
    EXPECT_EQ(std::count(logLines.begin(), logLines.end(), "line without a gate"), 1);
}

TEST_F(TransportTest, WakeUpsCollapseIntoOneWait) {
    transport.tool_wakeup();
    transport.tool_wakeup();
    transport.tool_wakeup();
    // One wait takes all three wake-ups, so the next one finds nothing and runs into its limit of
    // 1000 microseconds.
    EXPECT_GT(transport.tool_select(-1, -1), 0);
    EXPECT_EQ(transport.tool_select(0, 1000), 0);
    transport.tool_1_wakeup();
    // The three wake-up channels are separate, and each is woken and waited on by its own pair of
    // calls.
    EXPECT_GT(transport.tool_1_select(5, 0), 0);
    transport.tool_call_wakeup();
    EXPECT_GT(transport.tool_call_select(5, 0), 0);
    EXPECT_EQ(transport.tool_call_select(0, 0), 0);

    // A wake-up from another thread ends a wait without limit.
    std::thread waker([&] { transport.tool_1_wakeup(); });
    // The wake-up may come before or during this wait. Both work because it is remembered until a
    // wait takes it.
    EXPECT_EQ(transport.tool_1_select(-1, -1), 1);
    waker.join();
    EXPECT_EQ(transport.tool_1_select(0, 20000), 0);
}

TEST_F(TransportTest, PeerClosingTheConnectionIsReported) {
    ASSERT_EQ(sendFrame(kSendConnectIfNeeded), 0);
    // Once the request has arrived, the service surely has a connection to drop.
    ASSERT_TRUE(fake.waitForRequests(1, 5000));
    fake.dropConnections();
    ASSERT_TRUE(waitForReport(static_cast<int>(rvcode::TCP_RECEIVE_FAILED)));
    EXPECT_EQ(reportsSnapshot(), std::vector<int>{static_cast<int>(rvcode::TCP_RECEIVE_FAILED)});
    // This send comes after the reports were compared, because a send without a connection adds a
    // report of its own.
    EXPECT_LT(sendFrame(kSendExistingOnly), 0);
}

TEST_F(TransportTest, ConnectionsOnDescriptorsAbove1023) {
    // Fill the low descriptors so that the connection's socket lands above
    // what a select set can hold.
    std::vector<int> fillers;
    // dup returns the lowest free descriptor, so the loop fills the gaps from below. It ends at
    // 1100 or when the process gets no more descriptors.
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0)) {
        fillers.push_back(fd);
        if (fd >= 1100) break;
    }
    ASSERT_FALSE(fillers.empty());
    if (fillers.back() < 1023) {
        for (int fd : fillers) ::close(fd);
        GTEST_SKIP() << "no descriptors above 1,023 here";
    }
    EXPECT_EQ(sendFrame(kSendConnectIfNeeded), 0);
    ASSERT_TRUE(fake.waitForRequests(1, 5000));
    roundTrip();
    fake.dropConnections();
    EXPECT_TRUE(waitForReport(static_cast<int>(rvcode::TCP_RECEIVE_FAILED)));
    for (int fd : fillers) ::close(fd);
}

// A peer that stops reading does not make a connection hold unsent bytes
// without end: past the bound the send fails and the connection is closed.
TEST_F(TransportTest, UnsentBytesAreBounded) {
    // This listener never accepts. The system completes the connection from the backlog, so
    // connecting works while nobody reads the bytes.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t size = sizeof address;
    // The address was bound with port 0, so the system picked a free port that has to be asked
    // for.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const int silentPort = ntohs(address.sin_port);

    const std::string frame(1048576, 'x');
    auto send = [&](int mode) {
        return transport.send_message_qpr(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size(),
                                          "127.0.0.1", silentPort, mode);
    };
    int result = send(kSendConnectIfNeeded);
    int frames = 1;
    // The system's socket buffers take the first bytes and the transport keeps the rest, so
    // several sends succeed. Using only the existing connection matters: a mode that connects
    // could replace the closed connection and hide the failure. The limit of 64 frames of 1 MiB
    // keeps the loop finite.
    while (result == 0 && frames < 64) {
        result = send(kSendExistingOnly);
        ++frames;
    }
    EXPECT_LT(result, 0) << "still accepted after " << frames << " MiB";
    EXPECT_TRUE(waitForReport(static_cast<int>(rvcode::TCP_SEND_FAILED)));
    ::close(listener);
}

// A name whose lookup takes long is given up on within the connect time-out;
// the lookup finishes on its own later.
TEST_F(TransportTest, ASlowNameLookupEndsWithTheConnectTimeOut) {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    bool finished = false;
    os_set_name_service([&](const std::string&, const std::string&, ResolvedAddress&) {
        std::unique_lock guard(lock);
        // Blocks until the test releases it; the 20 seconds are a backstop so that the lookup
        // thread cannot hang for good.
        changed.wait_for(guard, std::chrono::seconds(20), [&] { return released; });
        finished = true;
        changed.notify_all();
        return -1;
    });
    transport.eXosip_set_connect_timeout_qpr(100);
    MsgLiteInner envelope;
    envelope.set_prototype(20);
    std::string frame = fakeim::FakeImService::frame(envelope);
    int result = transport.send_message_qpr(reinterpret_cast<const std::uint8_t*>(frame.data()), frame.size(),
                                            "slow.invalid", 7000, kSendConnectIfNeeded);
    std::unique_lock guard(lock);
    EXPECT_EQ(result, 1) << "the time ran out";
    // Read under the lock, before the release, so the lookup cannot finish between the send and
    // this check.
    EXPECT_FALSE(finished) << "given up while the lookup still ran";
    released = true;
    changed.notify_all();
    // The lookup uses locals of this test by reference, so the test must not return before the
    // lookup is through with them.
    changed.wait(guard, [&] { return finished; });
    guard.unlock();
    os_set_name_service(nullptr);
    transport.eXosip_set_connect_timeout_qpr(3000);
}

TEST(RVThread, RunsWithOrWithoutRealTimePolicy) {
    std::atomic<bool> ran{false};
    RVThread thread = CreateRVThread([&] { ran = true; }, 0);
    ASSERT_TRUE(thread.joinable());
    // join returns only after the body has ended, so the flag can be checked without waiting, and
    // the handle is no longer joinable.
    thread.join();
    EXPECT_TRUE(ran.load());
    EXPECT_FALSE(thread.joinable());
}

}  // namespace
