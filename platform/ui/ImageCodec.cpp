/*
 * Tells PNG from JPEG by the first bytes and reads or writes pixels accordingly. PNG is taken
 * apart here: readPngHeader checks the opening chunk, decodePng gathers the image data from the
 * later chunks, inflateExactly unpacks it, and the rows are unfiltered and then spread to RGBA.
 * JPEG goes to libturbojpeg through the function table from turboJpeg, with a handle made and
 * destroyed within each call. Decoding passes the declared size through isWithinLimit before it
 * takes pixel memory, and a failed read comes back as an empty result.
 */
#include "platform/ui/ImageCodec.h"

#include "platform/foundation/LoadedLibrary.h"

#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// libturbojpeg, loaded at the first JPEG instead of by the program's loader
// at start. Without it no JPEG is read or written.
struct TurboJpeg {
    // decltype takes only the types from the header and makes no reference to the functions, so
    // these members do not make the program link the library.
    decltype(&::tjInitDecompress) initDecompress;
    decltype(&::tjInitCompress) initCompress;
    decltype(&::tjDecompressHeader3) decompressHeader3;
    decltype(&::tjDecompress2) decompress2;
    decltype(&::tjCompress2) compress2;
    decltype(&::tjFree) free;
    decltype(&::tjDestroy) destroy;
};

const TurboJpeg* turboJpeg() {
    // Runs once, even when several threads arrive first together, and a failure is remembered:
    // later calls return null without another try. The table and the library are static, so the
    // pointer stays good after the lambda returns.
    static const TurboJpeg* const loaded = []() -> const TurboJpeg* {
        static const LoadedLibrary library("libturbojpeg.so.0");
        static TurboJpeg tj;
        // One missing function rejects the whole table, so callers test just the returned pointer
        // and not its members.
        const bool complete = library.lookUp("tjInitDecompress", tj.initDecompress) &&
                              library.lookUp("tjInitCompress", tj.initCompress) &&
                              library.lookUp("tjDecompressHeader3", tj.decompressHeader3) &&
                              library.lookUp("tjDecompress2", tj.decompress2) &&
                              library.lookUp("tjCompress2", tj.compress2) && library.lookUp("tjFree", tj.free) &&
                              library.lookUp("tjDestroy", tj.destroy);
        return complete ? &tj : nullptr;
    }();
    return loaded;
}

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPng(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, bytes.begin());
}

bool isJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 4 && bytes[0] == 0xff && bytes[1] == 0xd8;
}

// Needs four readable bytes: 00 00 01 2C gives 256 + 44 = 300. Each shifted byte is widened first,
// which keeps a high first byte out of the sign bit of an int.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Inflates the zlib stream into exactly `expected` bytes; empty when the data
// is damaged, ends early or holds more. The output grows with what the data
// really holds, so a short file that declares a large picture takes little.
std::optional<std::vector<std::uint8_t>> inflateExactly(const std::vector<std::uint8_t>& compressed,
                                                        std::size_t expected) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::vector<std::uint8_t> out;
    std::size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        // Grows only when the buffer is full and more is expected. For 200000 bytes the sizes are
        // 65536, 131072 and 200000.
        if (produced == out.size() && out.size() < expected) {
            out.resize(std::min(expected, std::max<std::size_t>(64 * 1024, out.size() * 2)));
        }
        stream.next_out = out.data() + produced;
        // At the expected size this is 0. inflate can then still finish the stream, but if it has
        // more output to write it reports an error status, which ends the loop.
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - stream.avail_out;
    }
    inflateEnd(&stream);
    // Both tests count: a stream can end properly with too few bytes, or fill the buffer without
    // reaching its end.
    if (status != Z_STREAM_END || produced != expected) return std::nullopt;
    return out;
}

// The fields of the header chunk, IHDR, which a PNG file must open with.
struct PngHeader {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t bitDepth;
    std::uint8_t colorType;
    std::uint8_t interlace;
};

constexpr std::size_t kPngHeaderLength = 13;
// Signature, then the header chunk: length, type, fields and checksum.
constexpr std::size_t kPngFirstChunkEnd = 8 + 12 + kPngHeaderLength;

// The header of a PNG file; empty when its first chunk is not a header of
// 13 bytes.
std::optional<PngHeader> readPngHeader(const std::vector<std::uint8_t>& bytes) {
    // The size test comes first because the reads after it rely on it: the fields end at byte 29
    // and the checksum at 33.
    if (bytes.size() < kPngFirstChunkEnd || bigEndian32(&bytes[8]) != kPngHeaderLength ||
        !std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) {
        return std::nullopt;
    }
    const std::uint8_t* fields = &bytes[16];
    return PngHeader{bigEndian32(fields), bigEndian32(fields + 4), fields[8], fields[9], fields[12]};
}

// The size in a JPEG header, read as the decoder reads it.
std::optional<ImageCodec::PixelSize> readJpegSize(const TurboJpeg& tj, tjhandle handle,
                                                  const std::vector<std::uint8_t>& bytes) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tj.decompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                             &subsampling, &colorspace) != 0) {
        return std::nullopt;
    }
    return ImageCodec::PixelSize{width, height};
}

// Picks the neighbour nearest to a + b - c, where a is the left byte, b the one above and c the
// one above left. With 10, 20 and 15 the estimate is 15, so c wins. Ties go to a, then b; this
// order is part of the PNG format, and another one would decode wrong pixels.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::optional<ImageCodec::PixelSize> ImageCodec::pixelSize(const std::vector<std::uint8_t>& bytes) {
    if (isPng(bytes)) {
        auto header = readPngHeader(bytes);
        if (!header) return std::nullopt;
        return PixelSize{static_cast<int>(header->width), static_cast<int>(header->height)};
    }
    const TurboJpeg* tj = isJpeg(bytes) ? turboJpeg() : nullptr;
    if (!tj) return std::nullopt;
    tjhandle handle = tj->initDecompress();
    if (!handle) return std::nullopt;
    auto size = readJpegSize(*tj, handle, bytes);
    tj->destroy(handle);
    return size;
}

bool ImageCodec::isWithinLimit(std::uint64_t width, std::uint64_t height) {
    // The single tests come before the product: with both sides at most 2^25 it stays within 2^50
    // and cannot wrap in 64 bits.
    return width > 0 && height > 0 && width <= kMaxPixels && height <= kMaxPixels && width * height <= kMaxPixels;
}

std::optional<Bitmap> ImageCodec::decode(const std::vector<std::uint8_t>& bytes) {
    if (isPng(bytes)) return decodePng(bytes);
    if (isJpeg(bytes)) return decodeJpeg(bytes);
    return std::nullopt;
}

std::optional<Bitmap> ImageCodec::decodePng(const std::vector<std::uint8_t>& bytes) {
    auto header = readPngHeader(bytes);
    if (!header || header->bitDepth != 8 || header->interlace != 0) return std::nullopt;  // 8-bit, not interlaced
    const std::uint32_t width = header->width, height = header->height;
    const int colorType = header->colorType;
    std::vector<std::uint8_t> compressed, palette, transparency;
    for (std::size_t i = kPngFirstChunkEnd; i + 12 <= bytes.size();) {
        std::uint32_t length = bigEndian32(&bytes[i]);
        // The loop condition ensures i + 12 <= size, so the subtraction cannot wrap, and data +
        // length stays inside the file.
        if (length > bytes.size() - i - 12) return std::nullopt;
        std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(i + 4),
                         bytes.begin() + static_cast<std::ptrdiff_t>(i + 8));
        const std::uint8_t* data = &bytes[i + 8];
        if (type == "IHDR") {
            return std::nullopt;  // a second header
        } else if (type == "PLTE") {
            palette.assign(data, data + length);
        } else if (type == "tRNS") {
            transparency.assign(data, data + length);
        } else if (type == "IDAT") {
            // The image data is one zlib stream that may be cut at any byte into several chunks,
            // so they are joined before inflating.
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        i += 12 + length;
    }
    int channels = colorType == 0   ? 1
                   : colorType == 2 ? 3
                   : colorType == 3 ? 1
                   : colorType == 4 ? 2
                   : colorType == 6 ? 4
                                    : 0;
    if (channels == 0 || !isWithinLimit(width, height)) return std::nullopt;
    std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
    // Each row has a filter byte in front of its pixels: an RGB picture of 3 x 2 has a stride of 9
    // and needs (9 + 1) * 2 = 20 bytes.
    auto raw = inflateExactly(compressed, (stride + 1) * height);
    if (!raw) return std::nullopt;
    // Rows are unfiltered in place: each byte's predictors are bytes already done.
    auto bpp = static_cast<std::size_t>(channels);
    // Points past the filter byte, which is why the filter is read at index -1.
    auto row = [&](std::size_t y) { return &(*raw)[y * (stride + 1) + 1]; };
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t filter = row(y)[-1];
        if (filter > 4) return std::nullopt;
        std::uint8_t* out = row(y);
        const std::uint8_t* up = y > 0 ? row(y - 1) : nullptr;
        for (std::size_t x = 0; x < stride; ++x) {
            // Neighbours outside the picture count as 0: left ones in the first pixel of a row,
            // upper ones in the first row.
            int a = x >= bpp ? out[x - bpp] : 0;
            int b = up ? up[x] : 0;
            int c = (up && x >= bpp) ? up[x - bpp] : 0;
            int predictor = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? paeth(a, b, c)
                                          : 0;
            // The cast keeps the sum modulo 256, as the format asks: 250 + 10 becomes 4.
            out[x] = static_cast<std::uint8_t>(out[x] + predictor);
        }
    }
    Bitmap bitmap{static_cast<int>(width), static_cast<int>(height),
                  std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
    for (std::size_t p = 0; p < std::size_t{width} * height; ++p) {
        const std::uint8_t* s = row(p / width) + (p % width) * bpp;
        std::uint8_t* d = &bitmap.rgba[p * 4];
        switch (colorType) {
        case 0:
            d[0] = d[1] = d[2] = s[0];
            d[3] = 255;
            break;
        case 2:
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 255;
            break;
        case 3: {
            std::size_t index = s[0];
            // An index of 5 reads bytes 15 to 17, so the palette must hold at least 18.
            if (index * 3 + 2 >= palette.size()) return std::nullopt;
            d[0] = palette[index * 3];
            d[1] = palette[index * 3 + 1];
            d[2] = palette[index * 3 + 2];
            // The transparency table may be shorter than the palette; entries past its end are
            // opaque.
            d[3] = index < transparency.size() ? transparency[index] : 255;
            break;
        }
        case 4:
            d[0] = d[1] = d[2] = s[0];
            d[3] = s[1];
            break;
        default: std::copy(s, s + 4, d); break;
        }
    }
    return bitmap;
}

std::optional<Bitmap> ImageCodec::decodeJpeg(const std::vector<std::uint8_t>& bytes) {
    const TurboJpeg* tj = turboJpeg();
    if (!tj) return std::nullopt;
    tjhandle handle = tj->initDecompress();
    if (!handle) return std::nullopt;
    std::optional<Bitmap> result;
    auto size = readJpegSize(*tj, handle, bytes);
    // A negative size would turn into a huge unsigned number, which the limit refuses too.
    if (size && isWithinLimit(static_cast<std::uint64_t>(size->width), static_cast<std::uint64_t>(size->height))) {
        const int width = size->width, height = size->height;
        Bitmap bitmap{
            width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
        // The 0 after the width is the pitch and means rows packed without gaps, as Bitmap keeps
        // them.
        if (tj->decompress2(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), bitmap.rgba.data(), width,
                            0, height, TJPF_RGBA, 0) == 0) {
            result = std::move(bitmap);
        }
    }
    tj->destroy(handle);
    return result;
}

std::vector<std::uint8_t> ImageCodec::encodeJpeg(const Bitmap& bitmap, double quality) {
    const TurboJpeg* tj = turboJpeg();
    if (bitmap.width <= 0 || bitmap.height <= 0 || !tj) return {};
    tjhandle handle = tj->initCompress();
    if (!handle) return {};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // 0.8 gives 80. The clamp keeps to the range 1 to 100 that the library takes, so quality 0
    // becomes 1.
    int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    std::vector<std::uint8_t> result;
    if (tj->compress2(handle, bitmap.rgba.data(), bitmap.width, 0, bitmap.height, TJPF_RGBA, &buffer, &size, TJSAMP_420,
                      q, 0) == 0) {
        result.assign(buffer, buffer + size);
    }
    // buffer started as null, so the library allocated it and its own free releases it, after the
    // bytes were copied out.
    tj->free(buffer);
    tj->destroy(handle);
    return result;
}

}  // namespace platform
