// The voice engine's cost and delay, both ends in this process over loopback:
// CPU milliseconds per call-second with many calls on one core (and whether
// every 10 ms tick kept up), and the mouth-to-ear delay of a click train.
// Then the machine's audio device on a sound server of the benchmark's own
// (a null sink whose monitor is the microphone): the delay of its loop, the
// mouth-to-ear delay of a call whose far end plays through it and hears it
// back, and the CPU of an idle call through it beside one on the stand-ins.

#include "media/MediaEngines.h"
#include "media/voice/AudioCodecs.h"
#include "platform/audio/PulseAudioDevice.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/foundation/Log.h"
#include "tests/support/soundserver/PrivateSoundServer.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace {

// Runs calls between two ends, each a media layer on an audio device, whose channels are paired by
// index over loopback ports, and measures them while the benchmark thread sleeps. The audio
// callbacks meanwhile record clicks, samples and times; where both sides touch the same data a
// mutex guards it. Both ends must have their channels and ports before they are connected, because
// each sends to the port the other one got. The delay cases take the first sample louder than 3000
// as the click, then skip a quarter second so that its tail is not counted again.
constexpr int kRate = 16000;

// User and system time of the whole process, all its threads together, so the work of both ends
// counts whichever thread does it. Seconds and microseconds are both brought to milliseconds: 1 s
// and 250000 us give 1250. Only the difference of two readings is of use to the benchmarks.
double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// One side of the calls. The device is declared before the layer, so it is destroyed after it.
// channels[i] and ports[i] belong to the same call and grow together in addChannels.
struct End {
    std::shared_ptr<platform::StandInAudioDevice> device = std::make_shared<platform::StandInAudioDevice>();
    std::unique_ptr<EngineMediaLayer> layer;
    std::vector<int> channels;
    std::vector<int> ports;

    End() : End(nullptr) {}
    // On another audio device than the stand-in (which then stays unused).
    explicit End(std::shared_ptr<platform::AudioDevice> audio) {
        // Long runs need no record of the sound; the one benchmark that searches the played
        // samples turns this on again for its far end.
        device->setKeepPlayed(false);
        layer = makeMediaLayer(audio ? audio : device);
        layer->init_audio();
    }
    // Takes down in the reverse order of the set-up: the channels first, then the audio they ran
    // on, and after this body the layer itself.
    ~End() {
        for (int channel : channels) {
            int id = channel;
            layer->delete_channel(id, false);
        }
        layer->uninit_audio();
    }
    // The cast is unchecked: it holds only while makeMediaLayer gives a layer whose voice engine
    // is a VoiceEngineImpl. The benchmarks need it for the tick counters in health().
    VoiceEngineImpl& engine() { return static_cast<VoiceEngineImpl&>(*layer->voiceEngine()); }
    // Gives each channel a pair of neighbouring ports, stepping on by two while a pair is refused.
    // If 20000 is taken and 20002 is free, the channel gets 20002 and 20003 and nextPort ends at
    // 20004. The caller passes the same variable for both ends, so the second end goes on where
    // the first one stopped.
    void addChannels(int count, int& nextPort) {
        for (int i = 0; i < count; ++i) {
            int channel = -1;
            layer->audio_create_channel(channel, false);
            while (layer->set_local_receiver(channel, nextPort, nextPort + 1) != 0) nextPort += 2;
            channels.push_back(channel);
            ports.push_back(nextPort);
            nextPort += 2;
        }
    }
};

// Call i of one end talks to call i of the other, so both must have had the same number of
// channels added. The partner's second port is always its first plus one, as addChannels bound
// them. Both destinations are set before either side starts to send.
void connectAll(End& a, End& b, const CodecInst& codec) {
    for (std::size_t i = 0; i < a.channels.size(); ++i) {
        a.layer->audio_set_send_destination(a.channels[i], b.ports[i], "127.0.0.1", -1, b.ports[i] + 1);
        b.layer->audio_set_send_destination(b.channels[i], a.ports[i], "127.0.0.1", -1, a.ports[i] + 1);
        for (End* end : {&a, &b}) {
            end->layer->set_send_codec_audio(end->channels[i], codec);
            end->layer->set_receive_playloadType_audio(end->channels[i], codec);
            end->layer->audio_start_receive(end->channels[i]);
            end->layer->audio_start_send(end->channels[i]);
            end->layer->audio_start_playout(end->channels[i]);
        }
    }
}

// Binds the calling thread to the core it is on at this moment. On Linux a new thread inherits the
// mask of the thread that makes it, so this has to run before the ends are built; threads that
// exist already are not moved.
void pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
}

// Asks for every core the set can name; the kernel keeps those the process may use. Only the
// calling thread is changed.
void unpin() {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

// args: codec (0 PCMU, 1 G729, 2 AMR), calls.
void BM_CallsOnOneCore(benchmark::State& state) {
    // Log lines are dropped so that writing them does not count in the measured CPU.
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    static const char* kCodecs[] = {"PCMU", "G729", "AMR"};
    // The first argument is an index into kCodecs, so the order of the names and the Args of the
    // registration belong together. The result is dereferenced at once: each name must be one the
    // codec table knows.
    const CodecInst& codec = *findSupportedCodec(kCodecs[state.range(0)]);
    const int calls = static_cast<int>(state.range(1));
    const double seconds = 5;
    state.SetLabel(std::string(kCodecs[state.range(0)]) + ", " + std::to_string(calls) + " calls");
    for (auto _ : state) {
        pinToOneCore();  // every thread made from now on shares one core
        End a;
        End b;
        a.device->setMicrophone(std::make_shared<platform::ToneSource>(440, 0.3));
        b.device->setMicrophone(std::make_shared<platform::ToneSource>(300, 0.3));
        // A random even start from 20000 to 39998, which makes a clash with another run or program
        // unlikely; addChannels steps over pairs that are still taken.
        int port = 20000 + 2 * static_cast<int>(std::random_device{}() % 10000);
        a.addChannels(calls, port);
        b.addChannels(calls, port);
        connectAll(a, b, codec);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // settle
        // The counters run from the engine's start, so their values after settling are subtracted
        // later and the start-up does not show in the ticks or late ticks.
        const auto ticksBefore = a.engine().health().ticks + b.engine().health().ticks;
        const auto lateBefore = a.engine().health().lateTicks + b.engine().health().lateTicks;
        const double cpuBefore = cpuMilliseconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // Read before the health counters are gathered, so that this work stays out of the figure.
        // With 100 calls over 5 seconds the divisor below is 500: 1000 ms of CPU come out as 2 ms
        // per call-second.
        const double cpu = cpuMilliseconds() - cpuBefore;
        // Sums the two ends into one copy; just the three fields added here stand for both ends,
        // the others are those of the first.
        const auto health = [&] {
            auto x = a.engine().health();
            auto y = b.engine().health();
            x.ticks += y.ticks;
            x.lateTicks += y.lateTicks;
            x.droppedBlocks += y.droppedBlocks;
            return x;
        }();
        // A call-second is one second of one call, both of its ends included.
        state.counters["cpu_ms_per_call_second"] = cpu / (calls * seconds);
        state.counters["late_ticks"] = static_cast<double>(health.lateTicks - lateBefore);
        state.counters["ticks"] = static_cast<double>(health.ticks - ticksBefore);
        // Counted from the engines' start, settling included, unlike the two tick counters.
        state.counters["dropped_blocks"] = static_cast<double>(health.droppedBlocks);
        unpin();
    }
    platform::Log::setSink(nullptr);
}
// One iteration, since each one runs for seconds and sets the counters anew instead of adding to
// them.
BENCHMARK(BM_CallsOnOneCore)
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({2, 100})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A microphone that plays a click every half second and notes when each
// click was captured.
class ClickTrain : public platform::AudioSource {
public:
    void read(std::span<std::int16_t> block, int sampleRate) override {
        // Taken once for the block and used as the time of its first sample; a click further in is
        // stamped later by its offset. At 16000 Hz a click at sample 40 is 2500 us after this.
        const auto now = std::chrono::steady_clock::now();
        const std::size_t period = static_cast<std::size_t>(sampleRate / 2);
        for (std::size_t i = 0; i < block.size(); ++i, ++position_) {
            const std::size_t phase = position_ % period;
            // The click lasts 80 samples, 5 ms at 16000 Hz. Its first sample is sin(0), so 0, but
            // the second is already about 8600, well over the 3000 the searches look for.
            block[i] = phase < 80 ? static_cast<std::int16_t>(12000 * std::sin(phase * 0.8)) : 0;
            if (phase == 0) {
                // Only the list is shared with the benchmark thread; position_ is used by read
                // alone and needs no lock.
                std::lock_guard lock(mutex_);
                clicks_.push_back(now + std::chrono::microseconds(static_cast<long>(i) * 1000000 / sampleRate));
            }
        }
    }
    // Returns a copy, because the device may still be adding clicks while the caller goes through
    // them.
    std::vector<std::chrono::steady_clock::time_point> clicks() {
        std::lock_guard lock(mutex_);
        return clicks_;
    }

private:
    std::size_t position_ = 0;
    std::mutex mutex_;
    std::vector<std::chrono::steady_clock::time_point> clicks_;
};

// A silent microphone that notes when the device's first block ran.
class StartMark : public platform::AudioSource {
public:
    void read(std::span<std::int16_t> block, int) override {
        std::fill(block.begin(), block.end(), 0);
        std::lock_guard lock(mutex_);
        if (!started_) started_ = std::chrono::steady_clock::now();
    }
    // Valid only once the device has read a first block, as before that there is no time to
    // return. The benchmark asks after its long sleep.
    std::chrono::steady_clock::time_point started() {
        std::lock_guard lock(mutex_);
        return *started_;
    }

private:
    std::mutex mutex_;
    std::optional<std::chrono::steady_clock::time_point> started_;
};

// Turns each click's capture time into an index in the far end's played samples, counted from that
// device's first block, and looks for the sound from there on. A click 2 s after the start is
// index 32000; heard at 33600, it was 1600 samples or 100 ms on its way.
void BM_MouthToEarDelay(benchmark::State& state) {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    for (auto _ : state) {
        End a;
        End b;
        auto clicks = std::make_shared<ClickTrain>();
        auto mark = std::make_shared<StartMark>();
        a.device->setMicrophone(clicks);
        b.device->setMicrophone(mark);
        b.device->setKeepPlayed(true);
        int port = 20000 + 2 * static_cast<int>(std::random_device{}() % 10000);
        a.addChannels(1, port);
        b.addChannels(1, port);
        connectAll(a, b, *findSupportedCodec("PCMU"));
        std::this_thread::sleep_for(std::chrono::seconds(11));
        const auto played = b.device->playedSamples();
        const auto start = mark->started();
        std::vector<double> delays;
        std::size_t searchFrom = 0;
        for (const auto& click : clicks->clicks()) {
            // Negative when the click was captured before the far end's first block. The search
            // then starts at 0, but the delay is still counted from the true value.
            const double sent = std::chrono::duration<double>(click - start).count() * kRate;
            const auto from = std::max(searchFrom, static_cast<std::size_t>(std::max(0.0, sent)));
            // Looks no further than half a second, the spacing of the clicks. One that is not
            // heard in that time adds no delay, so the "clicks" counter is the number heard, not
            // sent.
            for (std::size_t i = from; i < played.size() && i < from + kRate / 2; ++i) {
                if (std::abs(played[i]) > 3000) {
                    delays.push_back((static_cast<double>(i) - sent) * 1000.0 / kRate);
                    searchFrom = i + kRate / 4;
                    break;
                }
            }
        }
        std::sort(delays.begin(), delays.end());
        if (delays.empty()) {
            state.SkipWithError("no click was heard");
            // Leaves the loop but not the function, so the log sink is still reset below, and the
            // indexing of an empty list is never reached.
            break;
        }
        state.counters["clicks"] = static_cast<double>(delays.size());
        state.counters["median_ms"] = delays[delays.size() / 2];
        // With 20 delays this is index 18, the second largest. The index stays below the size for
        // any list that is not empty.
        state.counters["p90_ms"] = delays[delays.size() * 9 / 10];
        state.counters["max_ms"] = delays.back();
    }
    platform::Log::setSink(nullptr);
}
BENCHMARK(BM_MouthToEarDelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The machine's device with a tap on its microphone: the samples heard and
// when each block was handed out.
class TappedDevice : public platform::AudioDevice {
public:
    explicit TappedDevice(std::shared_ptr<platform::AudioDevice> inner) : inner_(std::move(inner)) {}
    bool start(const platform::AudioFormat& format, BlockHandler handler) override {
        // The inner device's callback holds a pointer to this object, so the tap has to live for
        // as long as the inner device runs.
        return inner_->start(format,
                             [this, handler](std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
                                 {
                                     // The lock is released before the handler runs, so a call to
                                     // heard() never waits for the engine's work on a block.
                                     std::lock_guard lock(mutex_);
                                     heard_.insert(heard_.end(), captured.begin(), captured.end());
                                     // One time for each block; heard() finds it by dividing the
                                     // sample's index by the block length, which needs blocks of
                                     // exactly 10 ms.
                                     times_.push_back(std::chrono::steady_clock::now());
                                 }
                                 handler(captured, playback);
                             });
    }
    void stop() override { inner_->stop(); }
    bool isRunning() const override { return inner_->isRunning(); }
    void setRoute(platform::AudioRoute route) override { inner_->setRoute(route); }
    platform::AudioRoute route() const override { return inner_->route(); }
    int playoutDelayMs() const override { return inner_->playoutDelayMs(); }
    int captureDelayMs() const override { return inner_->captureDelayMs(); }

    // When the heard sample was captured, as near as the blocks tell.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::int16_t>> heard(int sampleRate) {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<std::chrono::steady_clock::time_point, std::int16_t>> out;
        const std::size_t block = static_cast<std::size_t>(sampleRate / 100);
        for (std::size_t i = 0; i < heard_.size() && i / block < times_.size(); ++i) {
            // A block's time is taken as that of its last sample, and earlier ones are set back
            // from it. At 16000 Hz a block has 160 samples: the first is 159 samples or 9937 us
            // earlier, the last 0.
            const auto before =
                std::chrono::microseconds(static_cast<long>((block - 1 - i % block) * 1000000 / sampleRate));
            out.emplace_back(times_[i / block] - before, heard_[i]);
        }
        return out;
    }

private:
    std::shared_ptr<platform::AudioDevice> inner_;
    std::mutex mutex_;
    std::vector<std::int16_t> heard_;
    std::vector<std::chrono::steady_clock::time_point> times_;
};

// Sorts its own copy of the delays. "within_150ms" is 1 when the delay at nine tenths of the
// sorted list is at most 150, so a few slow clicks at the end do not turn it to 0.
void report(benchmark::State& state, std::vector<double> delays) {
    std::sort(delays.begin(), delays.end());
    if (delays.empty()) {
        state.SkipWithError("no click was heard");
        return;
    }
    state.counters["clicks"] = static_cast<double>(delays.size());
    state.counters["median_ms"] = delays[delays.size() / 2];
    state.counters["max_ms"] = delays.back();
    state.counters["within_150ms"] = delays[delays.size() * 9 / 10] <= 150 ? 1 : 0;
}

// The device's own loop, counted in samples: a click written into the
// speaker's block every half second, found again in the microphone's.
// The device's delays and the blocks it dropped are reported beside.
void BM_SystemDeviceLoopDelay(benchmark::State& state) {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    testsupport::PrivateSoundServer server;
    for (auto _ : state) {
        if (!server.running()) {
            state.SkipWithError(server.whyNot().c_str());
            break;
        }
        platform::PulseAudioDevice device(server.loop());
        std::mutex mutex;
        std::vector<std::size_t> written, found;
        std::size_t block = 0;
        std::size_t lastFound = 0;
        device.start(platform::AudioFormat{kRate},
                     [&](std::span<const std::int16_t> captured, std::span<std::int16_t> playback) {
                         std::lock_guard lock(mutex);
                         // Index of the block's first sample since the start, the same for both
                         // directions, which is what makes written and found comparable. It needs
                         // all blocks to be of one size.
                         const std::size_t first = block * captured.size();
                         for (std::size_t i = 0; i < captured.size(); ++i) {
                             // Takes one sample per click: after a hit the next quarter second,
                             // 4000 samples, is passed over. As lastFound begins at 0, the first
                             // quarter second of the run is ignored too.
                             if (std::abs(captured[i]) > 3000 && first + i > lastFound + kRate / 4) {
                                 lastFound = first + i;
                                 found.push_back(lastFound);
                             }
                         }
                         // From the fourth second on: an idle null sink takes up to two
                         // to its first sound.
                         if (block >= 300 && block % 50 == 0) {
                             // Fifty blocks of 10 ms make the half second between clicks. The
                             // click starts at the block's first sample, so that index is what is
                             // noted as written; the block must have room for 80 samples.
                             for (std::size_t i = 0; i < 80; ++i)
                                 playback[i] = static_cast<std::int16_t>(12000 * std::sin(i * 0.8));
                             written.push_back(first);
                         }
                         ++block;
                     });
        std::this_thread::sleep_for(std::chrono::seconds(15));
        // The vectors are read below without the lock, which relies on the handler no longer being
        // called from here on.
        device.stop();
        std::vector<double> delays;
        for (std::size_t at : found) {
            // Pairs a found click with the last one written at or before it; a sound before the
            // first written click is left out. With clicks written at 48000 and 56000, one found
            // at 49600 belongs to 48000: 1600 samples, 100 ms. The pairing holds as long as the
            // loop is shorter than the spacing of the clicks.
            const auto before = std::upper_bound(written.begin(), written.end(), at);
            if (before != written.begin()) delays.push_back((static_cast<double>(at - *(before - 1))) * 1000.0 / kRate);
        }
        state.counters["playout_ms"] = device.playoutDelayMs();
        state.counters["capture_ms"] = device.captureDelayMs();
        state.counters["dropped_blocks"] = static_cast<double>(device.blocksDropped());
        report(state, delays);
    }
    platform::Log::setSink(nullptr);
}
BENCHMARK(BM_SystemDeviceLoopDelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A call whose far end plays through the machine's device: a click at the
// near end's microphone until the far end's microphone hears it from its
// own speaker (the loop adds the microphone's side to mouth-to-ear).
void BM_MouthToEarThroughSystemDevice(benchmark::State& state) {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    testsupport::PrivateSoundServer server;
    for (auto _ : state) {
        if (!server.running()) {
            state.SkipWithError(server.whyNot().c_str());
            break;
        }
        // Kept here as well as in the far end, since the recording is read from the tap itself
        // after the call has run.
        auto tap = std::make_shared<TappedDevice>(std::make_shared<platform::PulseAudioDevice>(server.loop()));
        End a;
        End b(tap);
        auto clicks = std::make_shared<ClickTrain>();
        a.device->setMicrophone(clicks);
        int port = 20000 + 2 * static_cast<int>(std::random_device{}() % 10000);
        a.addChannels(1, port);
        b.addChannels(1, port);
        connectAll(a, b, *findSupportedCodec("PCMU"));
        std::this_thread::sleep_for(std::chrono::seconds(15));
        const auto heard = tap->heard(kRate);
        std::vector<double> delays;
        std::size_t from = 0;
        for (const auto& click : clicks->clicks()) {
            while (from < heard.size() && heard[from].first < click) ++from;
            for (std::size_t i = from; i < heard.size() && i < from + kRate / 2; ++i) {
                if (std::abs(heard[i].second) > 3000) {
                    delays.push_back(std::chrono::duration<double, std::milli>(heard[i].first - click).count());
                    // The position only moves forward, which works because both the clicks and the
                    // heard samples are in order of time.
                    from = i + kRate / 4;
                    break;
                }
            }
        }
        report(state, delays);
    }
    platform::Log::setSink(nullptr);
}
BENCHMARK(BM_MouthToEarThroughSystemDevice)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads the CPU time of another process, which must be alive, from Linux's /proc. Fields 14 and 15
// are its user and system time in clock ticks: 30 and 20 at 100 ticks a second give 500 ms.
double processCpuMilliseconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses as the second field and may itself hold spaces or
    // parentheses. Starting after the last one and its space makes the next word field 3, whatever
    // the name is.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        // Only these two are turned into numbers; field 3 is a letter, which stod would reject.
        if (i >= 14) ticks += std::stod(field);
    }
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One idle call (silence both ways), its far end on the machine's device
// (arg 1) or, the peer, on the stand-in (arg 0): the CPU of this process,
// both ends, and that of the sound server, per second.
void BM_IdleCallCpu(benchmark::State& state) {
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    testsupport::PrivateSoundServer server;
    const bool system = state.range(0) == 1;
    state.SetLabel(system ? "far end on the machine's device" : "both ends on the stand-in");
    for (auto _ : state) {
        if (!server.running()) {
            state.SkipWithError(server.whyNot().c_str());
            break;
        }
        End a;
        End b(system ? std::make_shared<platform::PulseAudioDevice>(server.loop()) : nullptr);
        int port = 20000 + 2 * static_cast<int>(std::random_device{}() % 10000);
        a.addChannels(1, port);
        b.addChannels(1, port);
        connectAll(a, b, *findSupportedCodec("PCMU"));
        std::this_thread::sleep_for(std::chrono::seconds(3));  // settle, and the sink's first block
        const double seconds = 10;
        const double cpuBefore = cpuMilliseconds();
        const double serverBefore = processCpuMilliseconds(server.pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // Divided by the length of the window: 50 ms of CPU in 10 seconds are reported as 5. The
        // server's time is kept apart, as it is another process and not part of the first figure.
        state.counters["cpu_ms_per_second"] = (cpuMilliseconds() - cpuBefore) / seconds;
        state.counters["server_cpu_ms_per_second"] = (processCpuMilliseconds(server.pid()) - serverBefore) / seconds;
    }
    platform::Log::setSink(nullptr);
}
BENCHMARK(BM_IdleCallCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
