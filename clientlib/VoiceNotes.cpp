/*
 * Turns microphone blocks into an AMR file, and such a file back into samples for the speaker. The
 * recorder's device handler passes each block to an Encoding, which cuts it into frames, encodes
 * them and appends them to the file. The player decodes the whole file up front, and its handler
 * then copies slices of the samples out. In both classes the handler holds the working state
 * weakly, and stop() stops the device before it lets go of that state.
 */
#include "clientlib/VoiceNotes.h"

#include "media/AmrCodec.h"
#include "platform/audio/WavFile.h"
#include "servicecore/source/KWBClient.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr char kAmrMagic[] = "#!AMR\n";
constexpr std::size_t kAmrMagicBytes = 6;
// Indexed by the frame type from the header byte. The header is not counted, so a type 0 frame
// takes 1 + 12 = 13 bytes in the file.
constexpr std::array<int, 9> kBodyBytes = {12, 13, 15, 17, 19, 20, 26, 31, 5};

// Root mean square against full scale: a block of constant 16384 gives 0.5, about -6 dB. Empty and
// all-zero blocks return the floor before the logarithm, which has no finite value at zero.
double blockLevelDb(std::span<const std::int16_t> block) {
    if (block.empty()) return -160.0;
    double sum = 0;
    for (std::int16_t sample : block) sum += static_cast<double>(sample) * sample;
    const double rms = std::sqrt(sum / static_cast<double>(block.size())) / 32768.0;
    if (rms <= 0) return -160.0;
    return std::clamp(20.0 * std::log10(rms), -160.0, 0.0);
}

}  // namespace

double lowPassLevel(double previous, double levelDb) { return 0.05 * std::pow(10.0, 0.05 * levelDb) + 0.95 * previous; }

// The file, written by the device's blocks: each frame copied into a zeroed
// frame of 160 samples goes through the service core's voice-note encoder.
struct VoiceRecorder::Encoding {
    std::FILE* file = nullptr;
    // Samples carried over between blocks: with blocks of 100, the second block completes a frame
    // after 60 samples and leaves 40 here.
    std::vector<std::int16_t> frame;

    ~Encoding() {
        if (file) std::fclose(file);
    }
    void take(std::span<const std::int16_t> samples) {
        for (std::int16_t sample : samples) {
            frame.push_back(sample);
            if (frame.size() < static_cast<std::size_t>(kAmrFrameSamples)) continue;
            std::array<std::int16_t, kAmrFrameSamples> zeroed{};
            std::copy(frame.begin(), frame.end(), zeroed.begin());
            std::array<std::uint8_t, kAmrMaxFrameBytes> out{};
            const int bytes =
                KWBClient::amrEncode(zeroed.data(), kAmrFrameSamples, out.data(), static_cast<int>(out.size()));
            if (bytes > 0) std::fwrite(out.data(), 1, static_cast<std::size_t>(bytes), file);
            frame.clear();
        }
    }
};

// The one voice-note encoder of the process lives as long as the recorder:
// made with discontinuous transmission off, freed with the recorder.
VoiceRecorder::VoiceRecorder(std::shared_ptr<platform::AudioDevice> device) : device_(std::move(device)) {
    KWBClient::amrEncoderInit();
    KWBClient::amrEncoderSetMode(0);
}

VoiceRecorder::~VoiceRecorder() {
    // The handler writes levelDb_ through this, so the device has to stop while the members still
    // exist.
    stop();
    KWBClient::amrEncoderUninit();
}

bool VoiceRecorder::start(const std::string& path) {
    if (recording_ || !device_ || device_->isRunning()) return false;
    auto encoding = std::make_shared<Encoding>();
    encoding->file = std::fopen(path.c_str(), "wb");
    if (!encoding->file) return false;
    std::fwrite(kAmrMagic, 1, kAmrMagicBytes, encoding->file);
    levelDb_ = -160.0;
    // The device may keep its handler after it stops: the handler holds the
    // encoding weakly, so that stop() closes the file.
    std::weak_ptr<Encoding> weak = encoding;
    // Until encoding_ is set below, the local pointer keeps the encoding alive, so blocks that
    // arrive during the start are already written. When the start fails, the local pointer goes
    // and closes the file.
    const bool started = device_->start({kVoiceNoteSampleRate},
                                        [weak, this](std::span<const std::int16_t> captured, std::span<std::int16_t>) {
                                            auto encoding = weak.lock();
                                            if (!encoding) return;
                                            levelDb_ = blockLevelDb(captured);
                                            encoding->take(captured);
                                        });
    if (!started) return false;
    encoding_ = encoding;
    path_ = path;
    recording_ = true;
    return true;
}

std::optional<std::int64_t> VoiceRecorder::stop() {
    if (!recording_) return std::nullopt;
    device_->stop();  // no block runs after this
    recording_ = false;
    encoding_.reset();  // closes the file
    std::error_code error;
    // Buffered output reaches the file at the close, so the size is read only after it.
    const auto size = std::filesystem::file_size(path_, error);
    if (error) return std::nullopt;
    return static_cast<std::int64_t>(size);
}

struct VoicePlayer::Playback {
    std::vector<std::int16_t> samples;
    std::size_t position = 0;
    // Set by the handler through exchange, so the callback is posted once although blocks may keep
    // coming after the last sample.
    std::atomic<bool> ended{false};
};

VoicePlayer::VoicePlayer(std::shared_ptr<platform::AudioDevice> device) : device_(std::move(device)) {}

VoicePlayer::~VoicePlayer() { stop(); }

bool VoicePlayer::play(const std::string& amrPath, const std::string& wavPath, std::function<void()> ended) {
    // Frees the device when this player holds it, so the busy check below meets only other users.
    stop();
    std::optional<std::vector<std::int16_t>> samples = decodeAmrFile(amrPath);
    if (!samples || !device_ || device_->isRunning()) return false;
    platform::writeWav(wavPath, {kVoiceNoteSampleRate, *samples});
    auto playback = std::make_shared<Playback>();
    playback->samples = std::move(*samples);
    std::weak_ptr<Playback> weak = playback;
    const bool started =
        device_->start({kVoiceNoteSampleRate},
                       [weak, ended = std::move(ended)](std::span<const std::int16_t>, std::span<std::int16_t> out) {
                           auto playback = weak.lock();
                           if (!playback) return;  // stopped: silence
                           // With 1,000 samples, position 960 and a block of 160, left is 40: 40
                           // samples are copied and the other 120 are not written here.
                           const std::size_t left = playback->samples.size() - playback->position;
                           const std::size_t count = std::min(left, out.size());
                           std::copy_n(playback->samples.begin() + static_cast<std::ptrdiff_t>(playback->position),
                                       count, out.begin());
                           playback->position += count;
                           if (playback->position < playback->samples.size() || playback->ended.exchange(true)) return;
                           platform::MainLoop::shared().post([weak, ended] {
                               // Nothing when playback was stopped or replaced meanwhile.
                               if (weak.lock()) ended();
                           });
                       });
    if (!started) return false;
    playback_ = playback;
    return true;
}

void VoicePlayer::stop() {
    // playback_ is set only after a successful start, so a device that someone else runs is left
    // alone.
    if (!playback_) return;
    device_->stop();
    playback_.reset();
}

bool VoicePlayer::isPlaying() const { return playback_ && !playback_->ended; }

std::optional<std::vector<std::int16_t>> decodeAmrFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Rejects files shorter than the six bytes too. A file with nothing after them gives an empty
    // list, not nullopt.
    if (bytes.compare(0, kAmrMagicBytes, kAmrMagic) != 0) return std::nullopt;
    AmrNbDecoder* decoder = nullptr;
    if (amr_nb_decoder_create(&decoder) != 0) return std::nullopt;
    std::vector<std::int16_t> samples;
    std::size_t at = kAmrMagicBytes;
    while (at < bytes.size()) {
        const auto header = static_cast<std::uint8_t>(bytes[at]);
        const int type = (header >> 3) & 0x0F;
        const int body = type < static_cast<int>(kBodyBytes.size()) ? kBodyBytes[static_cast<std::size_t>(type)] : 0;
        // A frame cut off by the end of the file ends the loop; the samples decoded before it are
        // kept.
        if (at + 1 + static_cast<std::size_t>(body) > bytes.size()) break;
        // One frame as an octet-aligned payload: no mode request, its ToC, its body.
        std::array<std::uint8_t, 2 + 31> payload{};
        payload[0] = 0xF0;
        // Keeps the type and quality bits and clears the top bit, which in a ToC byte would
        // announce another entry.
        payload[1] = header & 0x7C;
        std::memcpy(payload.data() + 2, bytes.data() + at + 1, static_cast<std::size_t>(body));
        std::array<std::int16_t, kAmrFrameSamples> out{};
        if (amr_nb_decode(decoder, payload.data(), static_cast<std::int16_t>(2 + body), out.data(), out.size()) ==
            kAmrFrameSamples) {
            samples.insert(samples.end(), out.begin(), out.end());
        }
        at += 1 + static_cast<std::size_t>(body);
    }
    amr_nb_decoder_free(decoder);
    return samples;
}
