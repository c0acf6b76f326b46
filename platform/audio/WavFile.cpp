/*
 * Reads and writes WAV files of mono 16-bit PCM. readWav() loads the whole file and walks its
 * chunks until the sound data; WavWriter writes a header with sizes of zero, appends samples as
 * they come and fills the sizes in at close(), and writeWav() is one such run. Numbers are put
 * together byte by byte in little-endian order, so the machine's own byte order and alignment do
 * not matter.
 */
#include "platform/audio/WavFile.h"

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace platform {

namespace {

// 12 bytes of RIFF head, 24 of the format chunk and 8 of the data chunk's head.
constexpr std::size_t kHeaderBytes = 44;
// The data chunk's size field may not go past what a RIFF size can say.
constexpr std::uint32_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - kHeaderBytes;

std::uint32_t readLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t readLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void putLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The RIFF size counts what follows its own field, so 320 bytes of data give 356 at offset 4 and
// 320 at offset 40. close() writes to these two offsets again, so the layout and close() must
// change together.
std::array<std::uint8_t, kHeaderBytes> header(int sampleRate, std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    putLe32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    putLe32(h.data() + 16, 16);
    putLe16(h.data() + 20, 1);  // PCM
    putLe16(h.data() + 22, 1);  // mono
    putLe32(h.data() + 24, static_cast<std::uint32_t>(sampleRate));
    putLe32(h.data() + 28, static_cast<std::uint32_t>(sampleRate) * 2);
    putLe16(h.data() + 32, 2);
    putLe16(h.data() + 34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    putLe32(h.data() + 40, dataBytes);
    return h;
}

void appendSamples(std::FILE* file, std::span<const std::int16_t> samples) {
    if (samples.empty()) return;  // fwrite must not be given an empty vector's null data
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        putLe16(bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

}  // namespace

std::optional<WavData> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavData result;
    bool haveFormat = false;
    std::size_t pos = 12;
    // A last chunk of odd size may have its pad byte missing: pos is then past the end.
    while (pos <= bytes.size() && bytes.size() - pos >= 8) {
        const std::uint8_t* chunk = bytes.data() + pos;
        const std::uint32_t size = readLe32(chunk + 4);
        const std::size_t body = pos + 8;
        // The loop has made sure of 8 bytes from pos on, so the subtraction cannot wrap. A chunk
        // that claims more than is left makes the whole file count as damaged, even if it would
        // have been skipped.
        if (size > bytes.size() - body) return std::nullopt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) return std::nullopt;
            const std::uint8_t* f = bytes.data() + body;
            // Format tag, channel count and bits per sample. A format chunk longer than 16 bytes
            // is accepted and its extra bytes are passed over.
            if (readLe16(f) != 1 || readLe16(f + 2) != 1 || readLe16(f + 14) != 16) return std::nullopt;
            const std::uint32_t rate = readLe32(f + 4);
            if (rate == 0 || rate > 384000) return std::nullopt;
            result.sampleRate = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The format has to come before the samples. The first data chunk ends the reading,
            // and an odd last byte is left out: 321 bytes give 160 samples.
            if (!haveFormat) return std::nullopt;
            result.samples.resize(size / 2);
            for (std::size_t i = 0; i < result.samples.size(); ++i)
                result.samples[i] = static_cast<std::int16_t>(readLe16(bytes.data() + body + 2 * i));
            return result;
        }
        // A chunk of 5 bytes at 12 has its body at 20, and the next chunk starts at 26.
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

bool writeWav(const std::string& path, const WavData& data) {
    WavWriter writer;
    if (!writer.open(path, data.sampleRate)) return false;
    writer.append(data.samples);
    writer.close();
    return true;
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, int sampleRate) {
    // Finishes a file that is still open, so a writer can be used again. This happens even when
    // the new rate is then refused.
    close();
    if (sampleRate <= 0) return false;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    dataBytes_ = 0;
    const auto h = header(sampleRate, 0);
    std::fwrite(h.data(), 1, h.size(), file_);
    // The rate is kept in the header; close() rewrites the sizes only.
    return true;
}

void WavWriter::append(std::span<const std::int16_t> samples) {
    if (!file_) return;
    // Counts the whole samples that still fit, so that neither size field can overflow; samples
    // beyond that are dropped.
    const std::uint32_t room = (kMaxDataBytes - dataBytes_) / 2;
    if (samples.size() > room) samples = samples.first(room);
    appendSamples(file_, samples);
    dataBytes_ += static_cast<std::uint32_t>(samples.size() * 2);
}

void WavWriter::close() {
    if (!file_) return;
    std::uint8_t sizes[4];
    // Until these two fields are written the header says that the file holds no sound, so the
    // samples appended count only after close().
    putLe32(sizes, 36 + dataBytes_);
    std::fseek(file_, 4, SEEK_SET);
    std::fwrite(sizes, 1, 4, file_);
    putLe32(sizes, dataBytes_);
    std::fseek(file_, 40, SEEK_SET);
    std::fwrite(sizes, 1, 4, file_);
    std::fclose(file_);
    // Makes a second close(), such as the destructor's, and any later append() do nothing.
    file_ = nullptr;
}

}  // namespace platform
