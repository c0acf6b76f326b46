// mediaprobe: one end of a voice call, for trying the voice engine by hand.
// It listens on a local port pair, sends to a peer, speaks a WAV file (or a
// tone) into the microphone and writes what it hears to a WAV file. Two of
// them talk to each other over loopback:
//
//   mediaprobe --port 7080 --peer 127.0.0.1:7090 --codec PCMU --in a.wav --out heard-by-a.wav
//   mediaprobe --port 7090 --peer 127.0.0.1:7080 --codec PCMU --tone 440 --out heard-by-b.wav

#include "media/MediaEngines.h"
#include "media/voice/AudioCodecs.h"
#include "platform/audio/StandInAudioDevice.h"
#include "platform/audio/WavFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

// The values here hold for every switch left out. The zero ports are not usable, so parse()
// refuses a command line without --port or --peer; an empty in, out or dtmf and a tone of 0 leave
// that feature off.
struct Options {
    int port = 0;
    std::string peerHost = "127.0.0.1";
    int peerPort = 0;
    std::string codec = "PCMU";
    std::string in;
    double tone = 0;
    std::string out;
    double seconds = 10;
    std::string dtmf;
    bool nack = false;
    bool processing = false;
};

void usage() {
    std::fprintf(
        stderr,
        "usage: mediaprobe --port N --peer HOST:PORT [--codec PCMU|PCMA|G729|AMR] [--in FILE.wav | --tone HZ]\n"
        "                  [--out FILE.wav] [--seconds S] [--dtmf KEYS] [--nack] [--processing]\n"
        "RTCP uses each port + 1. The run ends after the given seconds (10 by default).\n");
}

// Walks the arguments once from left to right, so a repeated switch keeps its last value. It
// returns nothing for an unknown switch, a missing value or a port or duration out of range, and
// main() then prints the usage.
std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the switch and moves i onto it, so that the loop's own ++i goes
        // on to the next switch. Each call uses up one argument, so it must run once per switch,
        // and not at all for the two switches without a value.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (arg == "--nack") {
            options.nack = true;
            continue;
        }
        if (arg == "--processing") {
            options.processing = true;
            continue;
        }
        // Every known switch from here on takes a value. An unknown one takes its neighbour too
        // before the last branch refuses it.
        if (!(v = value())) return std::nullopt;
        if (arg == "--port") {
            // atoi gives 0 for text that does not start with a number, and the range check after
            // the loop refuses 0.
            options.port = std::atoi(v->c_str());
        } else if (arg == "--peer") {
            const auto colon = v->rfind(':');
            if (colon == std::string::npos) return std::nullopt;
            options.peerHost = v->substr(0, colon);
            options.peerPort = std::atoi(v->c_str() + colon + 1);
        } else if (arg == "--codec") {
            options.codec = *v;
        } else if (arg == "--in") {
            options.in = *v;
        } else if (arg == "--tone") {
            options.tone = std::atof(v->c_str());
        } else if (arg == "--out") {
            options.out = *v;
        } else if (arg == "--seconds") {
            options.seconds = std::atof(v->c_str());
        } else if (arg == "--dtmf") {
            options.dtmf = *v;
        } else {
            return std::nullopt;
        }
    }
    // The highest port is 65534, not 65535, because RTCP takes the port after it. A --seconds text
    // that is no number reads as 0 and is refused here as well.
    if (options.port <= 0 || options.port > 65534 || options.peerPort <= 0 || options.peerPort > 65534 ||
        options.seconds <= 0)
        return std::nullopt;
    return options;
}

}  // namespace

// Returns 0 after a full run, 1 when the recording, the engine or the local ports fail, and 2 for
// a wrong command line or codec.
int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    const CodecInst* codec = findSupportedCodec(options->codec);
    if (!codec) {
        std::fprintf(stderr, "mediaprobe: no codec %s (PCMU, PCMA, G729, AMR)\n", options->codec.c_str());
        return 2;
    }
    auto device = std::make_shared<platform::StandInAudioDevice>();
    // A recording wins over a tone when both are given; with neither, no microphone source is set.
    if (!options->in.empty()) {
        auto recording = platform::readWav(options->in);
        if (!recording) {
            std::fprintf(stderr, "mediaprobe: %s is no mono 16-bit WAV file\n", options->in.c_str());
            return 1;
        }
        device->setMicrophone(std::make_shared<platform::SampleSource>(*recording, false));
    } else if (options->tone > 0) {
        device->setMicrophone(std::make_shared<platform::ToneSource>(options->tone, 0.3));
    }
    device->setKeepPlayed(false);
    if (!options->out.empty()) device->setSpeakerFile(options->out);

    auto layer = makeMediaLayer(device);
    int channel = -1;
    // The engine must start before a channel can be made, and || skips the second call when the
    // first fails. The channel number that the later calls use is filled in here.
    if (layer->init_audio() != 0 || layer->audio_create_channel(channel, false) != 0) {
        std::fprintf(stderr, "mediaprobe: the voice engine does not start\n");
        return 1;
    }
    if (layer->set_local_receiver(channel, options->port, options->port + 1) != 0) {
        std::fprintf(stderr, "mediaprobe: ports %d and %d cannot be had\n", options->port, options->port + 1);
        return 1;
    }
    layer->audio_set_send_destination(channel, options->peerPort, options->peerHost.c_str(), -1, options->peerPort + 1);
    layer->set_send_codec_audio(channel, *codec);
    layer->set_receive_playloadType_audio(channel, *codec);
    if (options->processing) {
        layer->set_AgcStatus(true, 3);
        layer->set_RvStatus(true, 2);
        layer->set_NsStatus(true, 6);
    }
    layer->set_dtmf_cb(channel, [](int, int key) {
        std::printf("dtmf %c\n", static_cast<char>(key));
        std::fflush(stdout);
        return 0;
    });
    layer->audio_start_receive(channel);
    layer->audio_start_send(channel);
    if (options->nack) {
        layer->set_NACK_status(channel, true);
        layer->set_RTCP_status(channel);
    }
    layer->audio_start_playout(channel);
    std::printf("listening on ports %d and %d\n", options->port, options->port + 1);
    // Flushed so that a script reading through a pipe sees the line now, not when the run ends.
    std::fflush(stdout);
    // The keys go after a second (the peer may still be starting), 300 ms apart.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options->seconds);
    // These 700 ms and the 300 ms before each key put the first key at 1.0 s and the second at 1.3
    // s.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    for (char key : options->dtmf) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        layer->send_dtmf(channel, key);
    }
    // The end was fixed before the keys went out, so their pauses count towards the run. Keys that
    // outlast it are still all sent: ten need 0.7 + 10 * 0.3 = 3.7 s, even with --seconds 3.
    std::this_thread::sleep_until(end);

    MediaStatisticsInfo statistics;
    // Read while the channel still exists and its streams run; the printing below needs only this
    // local struct.
    layer->get_media_statistics(channel, false, statistics);
    // Teardown mirrors the setup in reverse: playout, sending and receiving stop, then the channel
    // goes, and the engine last.
    layer->audio_stop_playout(channel);
    layer->audio_stop_send(channel);
    layer->audio_stop_receive(channel);
    std::printf("sent %u packets, received %u, lost %u, jitter %u samples, round trip %d ms\n", statistics.packetsSent,
                statistics.packetsReceived, statistics.cumulativeLost, statistics.jitterSamples, statistics.rttMs);
    layer->delete_channel(channel, false);
    layer->uninit_audio();
    return 0;
}
