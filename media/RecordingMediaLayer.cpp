/*
 * Stands in for the media engines by logging operations and answering from small in-memory tables.
 * An operation first calls record(), which appends the call text and looks up the result the test
 * preset; a nonzero result is returned at once in most methods, and a zero lets the method fill
 * its outputs or change state. The log, presets, id counters, switches and callback maps share
 * mutex_. Since record() locks mutex_ itself, methods call it before taking the lock for their own
 * state, so the logging and the state change are two separate critical sections. The fire methods
 * run the other way, from the test into the registered callbacks.
 */
#include "media/RecordingMediaLayer.h"

#include <array>
#include <type_traits>

namespace {

// As a non-template this wins over the arithmetic template for bool, so flags are logged as true
// or false instead of 1 or 0.
std::string toText(bool value) { return value ? "true" : "false"; }
// Without this overload a C string would convert to bool in preference to string_view and be
// logged as "true". It also turns a null pointer into text, so a null path or address can be
// logged.
std::string toText(const char* value) { return value ? value : "null"; }
std::string toText(std::string_view value) { return std::string(value); }
// Takes the integers. A char is arithmetic too and would come out as its code, '5' as "53" in
// ASCII, which is why send_dtmf() passes its key as a string.
template <typename T>
requires std::is_arithmetic_v<T> std::string toText(T value) { return std::to_string(value); }

// The arguments of a call, separated by commas.
template <typename... T>
std::string join(const T&... values) {
    // The fold over the comma operator runs left to right, so the text keeps the argument order:
    // join(3, true) starts with "3", clears first, then adds ",true" and gives "3,true". An empty
    // argument list gives an empty string.
    std::string text;
    bool first = true;
    ((text += (first ? "" : ",") + toText(values), first = false), ...);
    return text;
}

// The position in this array is the index under which get_supported_codecs_audio() hands the codec
// out, and its size is the count reported to callers. Changing an entry or the order changes both
// answers.
const std::array<CodecInst, 5>& audioCodecs() {
    // Built on the first call and kept for the life of the process; the language makes that first
    // initialisation thread-safe, so no lock is needed here.
    static const std::array<CodecInst, 5> codecs = {
        makeCodecInst(0, "PCMU", 8000, 160, 1, 64000),  makeCodecInst(8, "PCMA", 8000, 160, 1, 64000),
        makeCodecInst(18, "G729", 8000, 160, 1, 8000),  makeCodecInst(105, "AMR", 8000, 160, 1, 12200),
        makeCodecInst(97, "ilbc", 8000, 240, 1, 13300),
    };
    return codecs;
}

// Serves both as the one supported video codec and as the answer for a channel whose send or
// receive codec has not been set. The rates keep minimum 300, start 600 and maximum 900 in
// ascending order.
VideoCodec h264() {
    VideoCodec codec = makeVideoCodec(media::kVideoCodecH264, "H264", 96);
    codec.width = 352;
    codec.height = 288;
    codec.startBitrate = 600;
    codec.maxBitrate = 900;
    codec.minBitrate = 300;
    codec.maxFramerate = 15;
    return codec;
}

constexpr const char* kCameraName = "Front Camera";
// The key the capability and allocation methods compare against; a different id makes them answer
// -1.
constexpr const char* kCameraId = "camera-front";
// Index 0 is 640x480 and index 1 is 352x288; num_of_capabilities() reports the size, so valid
// indexes follow from this array alone.
const std::array<CameraCapability, 2> kCapabilities = {CameraCapability{640, 480, 15}, CameraCapability{352, 288, 15}};

}  // namespace

RecordingMediaLayer::RecordingMediaLayer() = default;

// Returns a copy made under the lock, so a test can walk through it while other threads go on
// logging.
std::vector<std::string> RecordingMediaLayer::calls() const {
    platform::MutexLock lock(mutex_);
    return calls_;
}

// Empties just the log. Preset results, id counters, registered callbacks and stored codecs stay
// as they are, so a test can clear between phases without losing its setup.
void RecordingMediaLayer::clearCalls() {
    platform::MutexLock lock(mutex_);
    calls_.clear();
}

// The key is the bare operation name as passed to record(), without arguments, so a preset applies
// to that operation on all channels. A preset of 0 behaves as if none were set.
void RecordingMediaLayer::setResult(const std::string& operation, int result) {
    platform::MutexLock lock(mutex_);
    results_[operation] = result;
}

// One set of figures serves all channels; get_media_statistics() and get_network_statistic() copy
// out of it, and a later call here replaces both parts together.
void RecordingMediaLayer::setStatistics(const MediaStatisticsInfo& statistics, const TrafficStatistics& traffic) {
    platform::MutexLock lock(mutex_);
    statistics_ = statistics;
    traffic_ = traffic;
}

// Delivers the key on the calling thread and returns once the callback has finished.
bool RecordingMediaLayer::fireDtmf(int channel, int key) {
    DtmfCallback callback;
    {
        platform::MutexLock lock(mutex_);
        auto it = dtmfCallbacks_.find(channel);
        // An empty callback can be registered as well; it counts as none, since calling an empty
        // std::function would throw.
        if (it == dtmfCallbacks_.end() || !it->second) return false;
        callback = it->second;
    }
    // Called on a copy after the lock is released, so the callback can call this layer again,
    // whose methods take mutex_, or replace its own registration while it runs.
    callback(channel, key);
    return true;
}

bool RecordingMediaLayer::firePacketTimeout(int channel) {
    PacketTimeoutCallback callback;
    {
        platform::MutexLock lock(mutex_);
        auto it = timeoutCallbacks_.find(channel);
        if (it == timeoutCallbacks_.end() || !it->second) return false;
        callback = it->second;
    }
    // Runs outside the lock on a copy, for the same reason as in fireDtmf().
    callback(channel);
    return true;
}

bool RecordingMediaLayer::fireFrameSize(int channel, int width, int height) {
    FrameSizeCallback callback;
    {
        platform::MutexLock lock(mutex_);
        auto it = frameSizeCallbacks_.find(channel);
        if (it == frameSizeCallbacks_.end() || !it->second) return false;
        callback = it->second;
    }
    // The channel comes last here, unlike in the other two callbacks and in this method's own
    // parameters.
    callback(width, height, channel);
    return true;
}

// Logs before looking up the result, so a call that is preset to fail still appears in calls().
// Both steps share one lock, which keeps the order of entries consistent between threads. The
// caller must not hold mutex_.
int RecordingMediaLayer::record(const std::string& name, const std::string& arguments) {
    platform::MutexLock lock(mutex_);
    calls_.push_back(name + "(" + arguments + ")");
    auto it = results_.find(name);
    return it == results_.end() ? 0 : it->second;
}

// The trace callback is neither stored nor logged; just the path shows up in the entry.
int RecordingMediaLayer::set_trace(const char* logPath, MediaTraceCallback) {
    return record("set_trace", join(logPath));
}
int RecordingMediaLayer::stop_trace() { return record("stop_trace"); }
int RecordingMediaLayer::init_audio() { return record("init_audio"); }
int RecordingMediaLayer::uninit_audio() { return record("uninit_audio"); }
int RecordingMediaLayer::init_video() { return record("init_video"); }
int RecordingMediaLayer::uninit_video() { return record("uninit_video"); }

int RecordingMediaLayer::num_of_supported_codecs_audio() {
    const int result = record("num_of_supported_codecs_audio");
    // A nonzero preset replaces the count itself, so a test can report a different number of
    // codecs or an error such as -1.
    return result != 0 ? result : static_cast<int>(audioCodecs().size());
}

int RecordingMediaLayer::get_supported_codecs_audio(std::span<CodecInst> codecs) {
    const int result = record("get_supported_codecs_audio", join(codecs.size()));
    if (result != 0) return result;
    // Copies up to the shorter of the two lengths: a span of 3 gets PCMU, PCMA and G729, while a
    // span of 8 gets five codecs and keeps its last three entries untouched. The answer is 0, not
    // the number copied.
    for (std::size_t i = 0; i < codecs.size() && i < audioCodecs().size(); ++i) codecs[i] = audioCodecs()[i];
    return 0;
}

int RecordingMediaLayer::num_of_supported_codecs_video() {
    const int result = record("num_of_supported_codecs_video");
    return result != 0 ? result : 1;
}

int RecordingMediaLayer::get_supported_codecs_video(std::span<VideoCodec> codecs) {
    const int result = record("get_supported_codecs_video", join(codecs.size()));
    if (result != 0) return result;
    // An empty span is accepted and still answers 0; entries after the first are left alone.
    if (!codecs.empty()) codecs[0] = h264();
    return 0;
}

int RecordingMediaLayer::set_send_codec_audio(int channel, const CodecInst& codec) {
    return record("set_send_codec_audio", join(channel, codec.pltype, codecName(codec).c_str()));
}

int RecordingMediaLayer::set_receive_playloadType_audio(int channel, const CodecInst& codec) {
    return record("set_receive_playloadType_audio", join(channel, codec.pltype, codecName(codec).c_str()));
}

// Gives back what set_send_codec_video() stored for the channel, or the H264 default. The channel
// need not have been created, and on a preset failure codec is left unchanged.
int RecordingMediaLayer::get_send_codec_video(int channel, VideoCodec& codec) {
    const int result = record("get_send_codec_video", join(channel));
    if (result != 0) return result;
    platform::MutexLock lock(mutex_);
    auto it = sendVideoCodecs_.find(channel);
    codec = it == sendVideoCodecs_.end() ? h264() : it->second;
    return 0;
}

int RecordingMediaLayer::set_send_codec_video(int channel, const VideoCodec& codec) {
    // The rates are logged as start, minimum, maximum. The default codec on channel 0 gives
    // "set_send_codec_video(0,96,352,288,600,300,900)".
    const int result = record("set_send_codec_video", join(channel, codec.plType, codec.width, codec.height,
                                                           codec.startBitrate, codec.minBitrate, codec.maxBitrate));
    // A refused codec is not stored, so the getter goes on answering with the previous one.
    if (result != 0) return result;
    platform::MutexLock lock(mutex_);
    sendVideoCodecs_[channel] = codec;
    return 0;
}

int RecordingMediaLayer::get_receive_codec_video(int channel, VideoCodec& codec) {
    const int result = record("get_receive_codec_video", join(channel));
    if (result != 0) return result;
    platform::MutexLock lock(mutex_);
    auto it = receiveVideoCodecs_.find(channel);
    codec = it == receiveVideoCodecs_.end() ? h264() : it->second;
    return 0;
}

// Kept in a map separate from the send codecs, so the two directions of one channel can differ.
int RecordingMediaLayer::set_receive_codec_video(int channel, const VideoCodec& codec) {
    const int result = record("set_receive_codec_video", join(channel, codec.plType, codec.width, codec.height,
                                                              codec.startBitrate, codec.minBitrate, codec.maxBitrate));
    if (result != 0) return result;
    platform::MutexLock lock(mutex_);
    receiveVideoCodecs_[channel] = codec;
    return 0;
}

int RecordingMediaLayer::audio_create_channel(int& channel, bool video) {
    const int result = record("audio_create_channel", join(video));
    if (result != 0) {
        // Result -99 also overwrites the caller's id with -1; with other nonzero results the id
        // keeps its old value.
        if (result == -99) channel = -1;
        return result;
    }
    platform::MutexLock lock(mutex_);
    // Audio and video count separately from 0, so audio channel 0 and video channel 0 can exist
    // together and the video flag is needed to tell them apart. The counters just go up, so a
    // deleted id is not handed out again.
    channel = video ? nextVideoChannel_++ : nextAudioChannel_++;
    return 0;
}

int RecordingMediaLayer::delete_channel(int& channel, bool video) {
    // Logged before the id is reset, so the entry shows the id the caller passed in.
    const int result = record("delete_channel", join(channel, video));
    if (result == 0 && channel >= 0) {
        platform::MutexLock lock(mutex_);
        // The flag picks the maps because the same number may name both an audio and a video
        // channel; erasing from all of them would drop the other channel's callback.
        if (!video) {
            dtmfCallbacks_.erase(channel);
            timeoutCallbacks_.erase(channel);
        } else {
            frameSizeCallbacks_.erase(channel);
        }
        // Resetting the caller's variable makes a second delete with it fail: channel 2 becomes -1
        // with result 0, and the next call reaches the final return and gives -1.
        channel = -1;
        return 0;
    }
    return result != 0 ? result : -1;
}

int RecordingMediaLayer::set_local_receiver(int channel, int rtpPort, int rtcpPort) {
    return record("set_local_receiver", join(channel, rtpPort, rtcpPort));
}

int RecordingMediaLayer::audio_set_send_destination(int channel, int rtpPort, const char* ip, int sourcePort,
                                                    int rtcpPort) {
    // Logged in this method's own parameter order, port before address;
    // video_set_send_destination() has the address first, so expected strings differ between the
    // two.
    return record("audio_set_send_destination", join(channel, rtpPort, ip, sourcePort, rtcpPort));
}

int RecordingMediaLayer::video_set_local_receiver(int channel, int rtpPort, int rtcpPort) {
    return record("video_set_local_receiver", join(channel, rtpPort, rtcpPort));
}

int RecordingMediaLayer::video_set_send_destination(int channel, const char* ip, int rtpPort, int rtcpPort) {
    return record("video_set_send_destination", join(channel, ip, rtpPort, rtcpPort));
}

int RecordingMediaLayer::audio_start_receive(int channel) { return record("audio_start_receive", join(channel)); }
int RecordingMediaLayer::audio_stop_receive(int channel) { return record("audio_stop_receive", join(channel)); }
int RecordingMediaLayer::audio_start_send(int channel) { return record("audio_start_send", join(channel)); }
int RecordingMediaLayer::audio_stop_send(int channel) { return record("audio_stop_send", join(channel)); }
int RecordingMediaLayer::audio_start_playout(int channel) { return record("audio_start_playout", join(channel)); }
int RecordingMediaLayer::audio_stop_playout(int channel) { return record("audio_stop_playout", join(channel)); }
int RecordingMediaLayer::video_start_receive(int channel) { return record("video_start_receive", join(channel)); }
int RecordingMediaLayer::video_stop_receive(int channel) { return record("video_stop_receive", join(channel)); }
int RecordingMediaLayer::video_start_send(int channel) { return record("video_start_send", join(channel)); }
int RecordingMediaLayer::video_stop_send(int channel) { return record("video_stop_send", join(channel)); }

int RecordingMediaLayer::add_render(int channel, const std::shared_ptr<platform::UIView>& view,
                                    FrameSizeCallback callback) {
    // The view is logged as whether one was given, "add_render(0,true)", since a pointer value
    // would differ from run to run. The view itself is not kept.
    const int result = record("add_render", join(channel, view != nullptr));
    if (result == 0) {
        platform::MutexLock lock(mutex_);
        frameSizeCallbacks_[channel] = std::move(callback);
    }
    return result;
}

int RecordingMediaLayer::stop_render(int channel, int unused) {
    const int result = record("stop_render", join(channel, unused));
    platform::MutexLock lock(mutex_);
    // Dropped whatever the result is, so after a stop that is preset to fail, fireFrameSize()
    // still returns false for this channel.
    frameSizeCallbacks_.erase(channel);
    return result;
}

int RecordingMediaLayer::set_VAD_status(int channel, int mode, bool flag) {
    return record("set_VAD_status", join(channel, mode, flag));
}
int RecordingMediaLayer::set_NACK_status(int channel, bool enable) {
    return record("set_NACK_status", join(channel, enable));
}
int RecordingMediaLayer::set_RTCP_status(int channel) { return record("set_RTCP_status", join(channel)); }
int RecordingMediaLayer::set_NACK_status_video(int channel, bool enable) {
    return record("set_NACK_status_video", join(channel, enable));
}
int RecordingMediaLayer::set_RTCP_status_video(int channel, int mode) {
    return record("set_RTCP_status_video", join(channel, mode));
}

int RecordingMediaLayer::set_dtmf_cb(int channel, DtmfCallback callback) {
    const int result = record("set_dtmf_cb", join(channel));
    platform::MutexLock lock(mutex_);
    // On failure an earlier registration stays in place; on success the new callback replaces it.
    if (result == 0) dtmfCallbacks_[channel] = std::move(callback);
    return result;
}

// Starts no timer: the timeout is raised when the test calls firePacketTimeout().
int RecordingMediaLayer::set_packet_timeout_noti(int channel, int timeoutSeconds) {
    return record("set_packet_timeout_noti", join(channel, timeoutSeconds));
}

int RecordingMediaLayer::set_media_packet_timeout_cb(int channel, PacketTimeoutCallback callback) {
    const int result = record("set_media_packet_timeout_cb", join(channel));
    platform::MutexLock lock(mutex_);
    if (result == 0) timeoutCallbacks_[channel] = std::move(callback);
    return result;
}

int RecordingMediaLayer::send_dtmf(int channel, char key) {
    const bool valid = (key >= '0' && key <= '9') || key == '*' || key == '#';
    const int result = record("send_dtmf", join(channel, std::string(1, key).c_str()));
    // An invalid key such as 'A' is logged like a valid one but answers -100, which takes
    // precedence over a preset result.
    return valid ? result : -100;
}

int RecordingMediaLayer::get_media_statistics(int channel, bool video, MediaStatisticsInfo& statistics) {
    const int result = record("get_media_statistics", join(channel, video));
    // Channel -1, the value delete_channel() leaves behind, fails with -1 even when another result
    // is preset.
    if (channel == -1) return -1;
    if (result != 0) return result;
    platform::MutexLock lock(mutex_);
    statistics = statistics_;
    return 0;
}

int RecordingMediaLayer::get_network_statistic(int audioChannel, int videoChannel, TrafficStatistics& traffic) {
    const int result = record("get_network_statistic", join(audioChannel, videoChannel));
    if (result != 0) return result;
    platform::MutexLock lock(mutex_);
    traffic = traffic_;
    return 0;
}

// Returns nothing, so a preset result for this name has no effect.
void RecordingMediaLayer::set_cellular_network(bool cellular) { record("set_cellular_network", join(cellular)); }

int RecordingMediaLayer::set_loudspeaker_status(bool enable) {
    const int result = record("set_loudspeaker_status", join(enable));
    platform::MutexLock lock(mutex_);
    // The state follows a successful call, so after a preset failure get_loudpeaker_status() still
    // reports the former value.
    if (result == 0) loudspeaker_ = enable;
    return result;
}

int RecordingMediaLayer::get_loudpeaker_status(bool& enabled) {
    const int result = record("get_loudpeaker_status");
    platform::MutexLock lock(mutex_);
    if (result == 0) enabled = loudspeaker_;
    return result;
}

int RecordingMediaLayer::set_mute_status(bool mute) {
    const int result = record("set_mute_status", join(mute));
    platform::MutexLock lock(mutex_);
    if (result == 0) mute_ = mute;
    return result;
}

int RecordingMediaLayer::get_mute_status(bool& mute) {
    const int result = record("get_mute_status");
    platform::MutexLock lock(mutex_);
    // On failure the caller's variable is left as it was.
    if (result == 0) mute = mute_;
    return result;
}

int RecordingMediaLayer::set_AgcStatus(bool enable, int mode) { return record("set_AgcStatus", join(enable, mode)); }
int RecordingMediaLayer::set_RvStatus(bool enable, int mode) { return record("set_RvStatus", join(enable, mode)); }
int RecordingMediaLayer::set_NsStatus(bool enable, int mode) { return record("set_NsStatus", join(enable, mode)); }

int RecordingMediaLayer::num_of_capture_devices() {
    const int result = record("num_of_capture_devices");
    return result != 0 ? result : 1;
}

int RecordingMediaLayer::get_capture_device(int index, std::string& name, std::string& uniqueId) {
    const int result = record("get_capture_device", join(index));
    if (result != 0) return result;
    // Index 0 is the one camera; name and uniqueId stay untouched for other indexes.
    if (index != 0) return -1;
    name = kCameraName;
    uniqueId = kCameraId;
    return 0;
}

int RecordingMediaLayer::num_of_capabilities(std::string_view uniqueId) {
    const int result = record("num_of_capabilities", join(uniqueId));
    if (result != 0) return result;
    return uniqueId == kCameraId ? static_cast<int>(kCapabilities.size()) : -1;
}

int RecordingMediaLayer::get_capture_capability(std::string_view uniqueId, int index, CameraCapability& capability) {
    const int result = record("get_capture_capability", join(uniqueId, index));
    if (result != 0) return result;
    // The range is checked while index is still signed; after the cast to size_t a negative index
    // would become a huge one.
    if (uniqueId != kCameraId || index < 0 || index >= static_cast<int>(kCapabilities.size())) return -1;
    capability = kCapabilities[static_cast<std::size_t>(index)];
    return 0;
}

int RecordingMediaLayer::allocate_capture_device(std::string_view uniqueId, int& captureId) {
    const int result = record("allocate_capture_device", join(uniqueId));
    if (result != 0) return result;
    if (uniqueId != kCameraId) return -1;
    platform::MutexLock lock(mutex_);
    // Successful calls give 0, 1, 2 and so on, even for the same camera. An unknown camera or a
    // preset failure uses up no id.
    captureId = nextCaptureId_++;
    return 0;
}

int RecordingMediaLayer::connect_capture_device(int captureId, int channel) {
    return record("connect_capture_device", join(captureId, channel));
}

int RecordingMediaLayer::start_capture(int captureId, CameraCapability capability) {
    // The capability is spread into its fields, so 640x480 at 15 on capture 0 reads
    // "start_capture(0,640,480,15)".
    return record("start_capture", join(captureId, capability.width, capability.height, capability.maxfps));
}

int RecordingMediaLayer::stop_capture(int captureId) { return record("stop_capture", join(captureId)); }

int RecordingMediaLayer::getOrientation(std::string_view uniqueId, int& degrees) {
    const int result = record("getOrientation", join(uniqueId));
    // Answers 90 degrees whatever id is given.
    if (result == 0) degrees = 90;
    return result;
}

int RecordingMediaLayer::set_rotate_captured_frames(int captureId, int degrees) {
    return record("set_rotate_captured_frames", join(captureId, degrees));
}

int RecordingMediaLayer::set_local_video_window(int captureId, const std::shared_ptr<platform::UIView>& view) {
    return record("set_local_video_window", join(captureId, view != nullptr));
}
