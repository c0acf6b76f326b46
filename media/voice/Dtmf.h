#pragma once
// DTMF as telephone events (RFC 4733): the sender's packets for a key, the
// receiver's keys (once per event), and the two-tone sound of a key played
// locally. Events 0-9 are the digits, 10 '*', 11 '#', 12-15 'A'-'D'.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

// The character of an event, or nothing for an event that is no key.
std::optional<char> dtmfKey(int event);

class DtmfSender {
public:
    struct EventPacket {
        std::array<std::uint8_t, 4> payload{};
        bool marker = false;
        std::uint32_t timestamp = 0;
    };

    // False for an event outside 0 to 15 or a length outside 40 to 8,000 ms.
    bool queue(int event, int lengthMs, int attenuationDb);
    bool busy() const { return current_.has_value() || !queued_.empty(); }
    // Called every 20 ms packet time with the audio timestamp of that time:
    // the event packet to send in place of audio, or nothing.
    std::optional<EventPacket> next(std::uint32_t audioTimestamp);

private:
    struct Event {
        int event = 0;
        int lengthSamples = 0;
        int volume = 10;
        std::uint32_t timestamp = 0;
        int duration = 0;
        int endsSent = 0;
    };
    std::optional<Event> current_;
    std::deque<Event> queued_;
};

class DtmfReceiver {
public:
    // The key of an event packet the first time its event is seen; nothing
    // for repeats, end packets of a known event, malformed payloads or
    // events that are no key.
    std::optional<char> received(std::span<const std::uint8_t> payload, std::uint32_t timestamp);

private:
    std::optional<std::uint32_t> lastTimestamp_;
};

class DtmfTonePlayer {
public:
    bool play(int event, int lengthMs, int attenuationDb);
    // Adds the tone's next samples to the block.
    void mixInto(std::span<std::int16_t> block, int sampleRate);
    bool playing() const { return remainingMs_ > 0 || remainingSamples_ > 0; }

private:
    double low_ = 0;
    double high_ = 0;
    double amplitude_ = 0;
    double phase_ = 0;  // seconds into the tone
    int remainingMs_ = 0;
    long remainingSamples_ = 0;
};
