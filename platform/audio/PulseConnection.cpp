/*
 * Moves mono 16-bit sound between two byte queues and the record and playback streams of a
 * PulseAudio server. open() connects, opens both streams and starts the speaker under one
 * deadline. From then on the owner calls pump() again and again: it turns the library's main loop
 * once, fills the capture queue and writes out waiting playback, while takeBlock() and play() work
 * on the queues in between. Once failure_ holds a reason, pump() returns false. Everything here
 * belongs to the pumping thread except wakeUp().
 */
#include "platform/audio/PulseConnection.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// What the microphone may hold back while its reader is late: more would
// only delay the sound (a server that starts with a long backlog, say), so
// older samples go.
constexpr std::size_t kMaxCapturedBlocks = 8;
// What may wait for room in the speaker's buffer.
constexpr std::size_t kMaxWaitingPlaybackBlocks = 4;
// Plays between two looks at whether blocks wait for good (a second).
constexpr int kPlaysPerCheck = 100;

// The server is asked to fit its own latency to the buffer sizes given, and timing is refreshed
// and interpolated, so latencyMs() can read a delay without a round trip.
pa_stream_flags_t streamFlags() {
    return static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                          PA_STREAM_AUTO_TIMING_UPDATE);
}

bool streamGone(pa_stream_state_t state) { return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED; }

}  // namespace

PulseConnection::PulseConnection(const PulseLibrary& pulse, std::size_t blockBytes)
    : pulse_(pulse), blockBytes_(blockBytes) {}

// A step that fails leaves what was made so far in the members, and the destructor releases it.
bool PulseConnection::connect(const std::string& server, Clock::time_point deadline) {
    loop_ = pulse_.mainloop_new();
    if (loop_) context_ = pulse_.context_new(pulse_.mainloop_get_api(loop_), "Veltrona");
    if (!context_) {
        failure_ = "no connection to the sound server can be made";
        return false;
    }
    // A null name lets the library choose its default server; the flag keeps it from starting a
    // server that is not running.
    if (pulse_.context_connect(context_, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) <
        0) {
        failure_ = pulse_.strerror(pulse_.context_errno(context_));
        return false;
    }
    return pumpUntil([&] { return pulse_.context_get_state(context_) == PA_CONTEXT_READY; }, deadline,
                     "the sound server did not answer in time");
}

// Turns the main loop until done() holds. Each wait is at most 50 ms and no longer than the time
// left; less than 1 ms left is cut to 0 and counts as late. A reason already in failure_ is kept
// over lateReason.
template <class Condition>
bool PulseConnection::pumpUntil(Condition done, Clock::time_point deadline, const char* lateReason) {
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            if (failure_.empty()) failure_ = lateReason;
            return false;
        }
        if (!pump(std::min(left, std::chrono::milliseconds(50)))) return false;
    }
    return true;
}

bool PulseConnection::answers(const PulseLibrary& pulse, const std::string& server, std::chrono::milliseconds wait) {
    // A block size of 0 will do, since no streams are opened and the queues stay untouched.
    PulseConnection connection(pulse, 0);
    return connection.connect(server, Clock::now() + wait);
}

std::unique_ptr<PulseConnection> PulseConnection::open(const PulseLibrary& pulse, const PulseEndpoints& endpoints,
                                                       int sampleRate, std::chrono::milliseconds wait,
                                                       std::string& failure) {
    const std::size_t blockBytes = static_cast<std::size_t>(sampleRate / 100) * sizeof(std::int16_t);
    std::unique_ptr<PulseConnection> connection(new PulseConnection(pulse, blockBytes));
    // Connecting and opening share this deadline: of a wait of 2 s, a connection that takes 1.5 s
    // leaves 0.5 s for the streams.
    const Clock::time_point deadline = Clock::now() + wait;
    if (!connection->connect(endpoints.server, deadline) || !connection->openStreams(endpoints, sampleRate, deadline)) {
        failure = connection->failure_;
        return nullptr;
    }
    return connection;
}

bool PulseConnection::openStreams(const PulseEndpoints& endpoints, int sampleRate, Clock::time_point deadline) {
    auto refuse = [&](std::string reason) {
        failure_ = std::move(reason);
        return false;
    };
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(sampleRate), 1};
    capture_ = pulse_.stream_new(context_, "microphone", &spec, nullptr);
    playback_ = pulse_.stream_new(context_, "speaker", &spec, nullptr);
    if (!capture_ || !playback_) return refuse("the sound server refused the streams");
    const auto none = static_cast<std::uint32_t>(-1);
    const auto block = static_cast<std::uint32_t>(blockBytes_);
    // The value -1 leaves a field to the server. Only the fragment size is set, so the microphone
    // delivers about one block at a time.
    const pa_buffer_attr captureAttributes{none, none, none, none, block};
    const char* source = endpoints.source.empty() ? nullptr : endpoints.source.c_str();
    if (pulse_.stream_connect_record(capture_, source, &captureAttributes, streamFlags()) < 0)
        return refuse(pulse_.strerror(pulse_.context_errno(context_)));
    // At least two blocks, the amount playback needs before it starts: 45 ms gives 4 blocks, 10 ms
    // still gives 2.
    const auto buffer = static_cast<std::uint32_t>(std::max(2, endpoints.playoutBufferMs / 10)) * block;
    const pa_buffer_attr playbackAttributes{none, buffer, 2 * block, block, none};
    const char* sink = endpoints.sink.empty() ? nullptr : endpoints.sink.c_str();
    if (pulse_.stream_connect_playback(playback_, sink, &playbackAttributes, streamFlags(), nullptr, nullptr) < 0)
        return refuse(pulse_.strerror(pulse_.context_errno(context_)));
    const bool ready = pumpUntil(
        [&] {
            return pulse_.stream_get_state(capture_) == PA_STREAM_READY &&
                   pulse_.stream_get_state(playback_) == PA_STREAM_READY;
        },
        deadline, "the sound server did not open the streams in time");
    if (!ready) return false;
    // Runs inside pump()'s dispatch, thus on the pumping thread.
    auto onMoved = [](pa_stream*, void* self) { static_cast<PulseConnection*>(self)->moved_ = true; };
    pulse_.stream_set_moved_callback(capture_, onMoved, this);
    pulse_.stream_set_moved_callback(playback_, onMoved, this);
    // Two blocks of silence start the speaker, so that the first played block
    // does not wait for the buffer to fill.
    const std::vector<std::int16_t> silence(blockBytes_ / sizeof(std::int16_t), 0);
    play(silence, false);
    play(silence, false);
    return true;
}

// Releases in reverse order of making: streams, context, loop. The moved callbacks go first
// because they hold a pointer to this object. Null members, from a connection that stopped early,
// are skipped.
PulseConnection::~PulseConnection() {
    for (pa_stream* stream : {capture_, playback_}) {
        if (!stream) continue;
        pulse_.stream_set_moved_callback(stream, nullptr, nullptr);
        if (pulse_.stream_get_state(stream) == PA_STREAM_READY) pulse_.stream_disconnect(stream);
        pulse_.stream_unref(stream);
    }
    if (context_) {
        pulse_.context_disconnect(context_);
        pulse_.context_unref(context_);
    }
    if (loop_) pulse_.mainloop_free(loop_);
}

bool PulseConnection::failed() {
    if (!failure_.empty()) return true;
    // The context is asked before the streams, so that a lost server is reported as such and not
    // as an ended stream.
    const pa_context_state_t state = pulse_.context_get_state(context_);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
        failure_ = pulse_.strerror(pulse_.context_errno(context_));
    } else if ((capture_ && streamGone(pulse_.stream_get_state(capture_))) ||
               (playback_ && streamGone(pulse_.stream_get_state(playback_)))) {
        failure_ = "the sound server ended the stream: " + std::string(pulse_.strerror(pulse_.context_errno(context_)));
    }
    return !failure_.empty();
}

// The state is checked before the loop turns, so a dead connection is not polled, and again
// afterwards, because dispatch is where the states change. The library takes the timeout in
// microseconds.
bool PulseConnection::pump(std::chrono::milliseconds timeout) {
    if (failed()) return false;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    if (pulse_.mainloop_prepare(loop_, static_cast<int>(micros)) < 0 || pulse_.mainloop_poll(loop_) < 0 ||
        pulse_.mainloop_dispatch(loop_) < 0) {
        if (failure_.empty()) failure_ = "the sound server's main loop failed";
        return false;
    }
    if (failed()) return false;
    if (capture_ && pulse_.stream_get_state(capture_) == PA_STREAM_READY) drainCapture();
    if (playback_) writePlayback();
    return true;
}

void PulseConnection::drainCapture() {
    for (;;) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Zero bytes mean that nothing is left and nothing needs dropping; a hole has a size and
        // must be dropped like data.
        if (pulse_.stream_peek(capture_, &data, &bytes) < 0 || bytes == 0) return;
        // A hole in the recording (data null) reads as silence.
        const auto* begin = static_cast<const std::uint8_t*>(data);
        if (begin) {
            captured_.insert(captured_.end(), begin, begin + bytes);
        } else {
            captured_.resize(captured_.size() + bytes, 0);
        }
        // Only after the copy: the peeked data belongs to the stream until it is dropped.
        pulse_.stream_drop(capture_);
        const std::size_t most = kMaxCapturedBlocks * blockBytes_;
        if (captured_.size() > most) {
            // Rounded up to whole blocks: with blocks of 320 bytes the limit is 2560, so 2700
            // bytes are 140 over, one block goes and 2380 bytes stay.
            const std::size_t late = (captured_.size() - most + blockBytes_ - 1) / blockBytes_ * blockBytes_;
            captured_.erase(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(late));
        }
    }
}

// Fragments need not match blocks, so a partial block stays queued until the rest arrives; until
// then the caller's block is left unchanged.
bool PulseConnection::takeBlock(std::span<std::int16_t> block) {
    const std::size_t bytes = block.size() * sizeof(std::int16_t);
    if (captured_.size() < bytes) return false;
    std::memcpy(block.data(), captured_.data(), bytes);
    captured_.erase(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(bytes));
    return true;
}

// With mayWait the block joins the queue, and false means that waiting sound was dropped to keep
// the delay down. Without it the block is written at once or not at all, and only when nothing
// waits, since it would otherwise overtake earlier sound.
bool PulseConnection::play(std::span<const std::int16_t> block, bool mayWait) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(block.data());
    writePlayback();
    if (!mayWait) return waitingPlayback_.empty() && write(bytes, block.size_bytes());
    waitingPlayback_.insert(waitingPlayback_.end(), bytes, bytes + block.size_bytes());
    writePlayback();
    bool kept = true;
    const std::size_t most = kMaxWaitingPlaybackBlocks * blockBytes_;
    if (waitingPlayback_.size() > most) {
        dropWaiting(waitingPlayback_.size() - most);
        kept = false;
    }
    // Blocks that waited all through a check's plays are late for good (the
    // speaker takes what is played, no more), and only delay the sound: they go.
    leastWaiting_ = std::min(leastWaiting_, waitingPlayback_.size());
    if (++playsSinceCheck_ == kPlaysPerCheck) {
        // The least amount seen was waiting at every play of the check, so that much is pure
        // delay: if the queue never fell below 640 bytes, two blocks of 320 go. It cannot exceed
        // the present size, which was just included in the minimum.
        if (leastWaiting_ >= blockBytes_) {
            dropWaiting(leastWaiting_ / blockBytes_ * blockBytes_);
            kept = false;
        }
        playsSinceCheck_ = 0;
        // The largest value, so the next play sets the new minimum.
        leastWaiting_ = static_cast<std::size_t>(-1);
    }
    return kept;
}

void PulseConnection::dropWaiting(std::size_t bytes) {
    waitingPlayback_.erase(waitingPlayback_.begin(), waitingPlayback_.begin() + static_cast<std::ptrdiff_t>(bytes));
}

bool PulseConnection::write(const std::uint8_t* data, std::size_t bytes) {
    if (pulse_.stream_get_state(playback_) != PA_STREAM_READY) return false;
    const std::size_t room = pulse_.stream_writable_size(playback_);
    // All or nothing: a block is not split when room is short, and -1 is the library's error
    // value.
    if (room == static_cast<std::size_t>(-1) || room < bytes) return false;
    return pulse_.stream_write(playback_, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) == 0;
}

void PulseConnection::writePlayback() {
    if (waitingPlayback_.empty() || pulse_.stream_get_state(playback_) != PA_STREAM_READY) return;
    const std::size_t room = pulse_.stream_writable_size(playback_);
    if (room == static_cast<std::size_t>(-1)) return;
    // Whole blocks only.
    const std::size_t bytes = std::min(room, waitingPlayback_.size()) / blockBytes_ * blockBytes_;
    if (bytes > 0 && write(waitingPlayback_.data(), bytes)) dropWaiting(bytes);
}

int PulseConnection::latencyMs(pa_stream* stream) const {
    pa_usec_t micros = 0;
    int negative = 0;
    // Reads as 0 while the delay is unknown, for instance before the first timing data, or when it
    // is negative.
    if (!stream || pulse_.stream_get_latency(stream, &micros, &negative) != 0 || negative) return 0;
    return static_cast<int>(micros / 1000);
}

int PulseConnection::playoutDelayMs() const { return latencyMs(playback_); }

int PulseConnection::captureDelayMs() const { return latencyMs(capture_); }

std::string PulseConnection::deviceNames() const {
    auto name = [&](pa_stream* stream) {
        const char* text = stream ? pulse_.stream_get_device_name(stream) : nullptr;
        return std::string(text ? text : "?");
    };
    return "microphone " + name(capture_) + ", speaker " + name(playback_);
}

// Cuts short a pump() waiting on another thread; the library allows this call from any thread. The
// caller must keep the connection alive meanwhile.
void PulseConnection::wakeUp() {
    if (loop_) pulse_.mainloop_wakeup(loop_);
}

}  // namespace platform
