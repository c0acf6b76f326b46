#pragma once
// WAV files of mono 16-bit PCM: read whole, written whole or as a stream.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct WavData {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// Nothing when the file is missing, damaged, or not mono 16-bit PCM.
std::optional<WavData> readWav(const std::string& path);
bool writeWav(const std::string& path, const WavData& data);

// Appends samples to a WAV file as they come; the header's sizes are
// brought up to date by close() (and by the destructor).
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int sampleRate);
    bool isOpen() const { return file_ != nullptr; }
    void append(std::span<const std::int16_t> samples);
    void close();

private:
    std::FILE* file_ = nullptr;
    std::uint32_t dataBytes_ = 0;
};

}  // namespace platform
