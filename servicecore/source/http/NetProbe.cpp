// The speed measurement: a sender thread sends timed probes to the probe
// server over one TCP or UDP connection while the transfer thread counts the
// echoes and their delays.

#include <sys/socket.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "tcp/exosip/source/os_thread.h"

#include "servicecore/source/dravikinterface.h"
#include "servicecore/source/http/FileTransfers.h"
#include "platform/foundation/SteadyClock.h"

namespace {

constexpr std::size_t kProbeBytes = 32;

// Wall clock, because the values are set against record.startTimeMs. The intervals and the overall
// limit use platform::steadyMs instead, so a clock change does not stretch them.
std::int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Runs on the sender thread while onAsynCheckNetStat reads echoes from the same connection. A stop
// or a failed send ends it early; the probes not sent then count as lost, since the loss is worked
// out from probeCount.
void onAsynCheckNetStatSend(FileClient& client, std::uint32_t clientNo, MultiplexHttpClient& connection,
                            const _MediaThreadInfo& record) {
    for (int sent = 0; sent < record.probeCount; ++sent) {
        if (!client.Running(clientNo)) return;
        char probe[kProbeBytes] = {};
        // The probe carries its send time as decimal text relative to startTimeMs. The array is
        // zeroed and sent whole, so the text is followed by NUL bytes up to kProbeBytes.
        std::snprintf(probe, sizeof probe, "%lld",
                      static_cast<long long>(wallClockMs() - static_cast<std::int64_t>(record.startTimeMs)));
        if (connection.sendHttpRequestData(probe, sizeof probe) != 0) return;
        // The wait between probes, in short steps so that a stop is seen.
        const std::int64_t until = platform::steadyMs() + record.probeIntervalMs;
        while (platform::steadyMs() < until && client.Running(clientNo)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::int64_t>(50, until - platform::steadyMs())));
        }
    }
}

}  // namespace

void onAsynCheckNetStat(FileClient& client, std::uint32_t clientNo, const _MediaThreadInfo& record) {
    MultiplexHttpClient connection(record.probeHost, record.probePort);
    const bool tcp = record.probeProtocol == 1;
    int minDelay = -1;
    int maxDelay = -1;
    int averageDelay = -1;
    float lost = 1.0f;
    int result = 0;
    if (!connection.Connect(2, tcp ? SOCK_STREAM : SOCK_DGRAM, tcp ? 6 : 17, client.limits().connectTimeoutMs,
                            [&client, clientNo] { return clientNo == 0 || client.Running(clientNo); })) {
        result = filecode::CONNECT_FAILED;
    } else {
        RVThread sender = CreateRVThread([&client, clientNo, &connection, &record] {
            onAsynCheckNetStatSend(client, clientNo, connection, record);
        });
        const std::int64_t began = platform::steadyMs();
        // One limit for the whole measurement, not for each probe: 20 probes with a timeout of 500
        // ms give 10000 ms in total.
        const std::int64_t limit = static_cast<std::int64_t>(record.probeCount) * record.probeTimeoutMs;
        int replies = 0;
        std::int64_t sum = 0;
        bool first = true;
        while (replies < record.probeCount && client.Running(clientNo)) {
            const std::int64_t left = limit - (platform::steadyMs() - began);
            if (left <= 0) break;
            // Waiting at most 200 ms at a time lets the loop look at the running flag and the
            // limit again.
            if (!connection.waitReadable(static_cast<int>(std::min<std::int64_t>(left, 200)))) continue;
            char reply[kProbeBytes] = {};
            const ssize_t n = ::recv(connection.socket(), reply, kProbeBytes - 1, 0);
            if (n == 0 && tcp) break;
            if (n < 0) continue;
            ++replies;
            const long long sentAt = std::atoll(reply);
            // startTimeMs cancels out: a probe sent 500 ms after it carries "500", and its echo
            // read at 580 ms gives a delay of 80.
            const int delay = static_cast<int>(wallClockMs() - static_cast<std::int64_t>(record.startTimeMs) - sentAt);
            if (delay > 0) sum += delay;
            // The first reply must set both bounds, because the starting -1 would otherwise stay
            // the minimum. Without replies the three delays are reported as -1.
            if (first || delay < minDelay) minDelay = delay;
            if (first || delay > maxDelay) maxDelay = delay;
            first = false;
        }
        // The sender uses the connection and this function's locals by reference, so it has to end
        // before Close and before the return. The join also waits out the probes it still has to
        // send.
        if (sender.joinable()) sender.join();
        connection.Close();
        // 8 replies to 10 probes give 0.2. After a failed connect, lost keeps its starting value
        // of 1.
        lost = 1.0f - static_cast<float>(replies) / static_cast<float>(record.probeCount);
        if (replies > 0) averageDelay = static_cast<int>(sum / replies);
        RV_TRACE("onAsynCheckNetStat,msgId=%u,minDelay=%d,maxDelay=%d,avgdelay=%d,sendcount=%d,revCount=%d,lost=%f,",
                 clientNo, minDelay, maxDelay, averageDelay, record.probeCount, replies, static_cast<double>(lost));
    }
    client.owner().onCheckNetStatResult(lost, clientNo, result, averageDelay, minDelay, maxDelay, record);
}
