#pragma once
// What the stand-in camera sees: the pictures of its image folder, or the
// pattern of moving bars with the frame number drawn in, as I420 at the
// sensor's size (landscape), before the connection turns them.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

class CameraPictures {
public:
    // Reads the folder's images (none: the pattern) and scales them to the size.
    CameraPictures(const std::filesystem::path& folder, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The picture for the frame number, I420 in one block.
    std::vector<std::uint8_t> picture(std::int64_t frameNumber) const;

    // The pattern alone (tests compare against it).
    static std::vector<std::uint8_t> pattern(int width, int height, std::int64_t frameNumber);

private:
    int width_;
    int height_;
    std::vector<std::vector<std::uint8_t>> images_;
};

}  // namespace platform
