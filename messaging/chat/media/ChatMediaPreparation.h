#pragma once
// Pictures, GIF pictures and video clips made ready to send: written to the
// caches directory under the local time "yyyyMMddHHmmssSSS" (".jpg", ".gif",
// ".mp4"). A name already taken moves on by a millisecond, so two media of
// one millisecond never overwrite each other. Pictures are compressed with
// libturbojpeg; videos go through FFmpeg's libraries, loaded at first use.

#include "platform/ui/UIImage.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace chatmedia {

// The free path in the caches directory for a new media file of the extension ("jpg").
std::filesystem::path newCachesFile(const std::string& extension);

// The picture drawn upright (the picture itself when it is up already).
std::shared_ptr<platform::UIImage> fixOrientation(const std::shared_ptr<platform::UIImage>& picture);
// Upright, scaled to 960 points high (aspect kept, small pictures enlarged),
// JPEG at quality 0.5; the file's path, or none when the picture has no pixels
// or the file cannot be written.
std::optional<std::filesystem::path> saveToDocument(const std::shared_ptr<platform::UIImage>& picture);
// The GIF file's bytes, unchanged, into a new ".gif" file; none when the
// file cannot be read or written.
std::optional<std::filesystem::path> saveGifToDocument(const std::filesystem::path& assetPath);
// The movie exported to MPEG-4 (H.264 video fitted into 640 x 480, AAC audio)
// in a new ".mp4" file. Blocks until the export has ended; none when the
// movie cannot be read or converted, or FFmpeg is missing (no file is left).
std::optional<std::filesystem::path> convertToMp4(const std::filesystem::path& moviePath);
// The frame at the time (the last one when the video is shorter), fitted into
// maxWidth x maxHeight (aspect kept, never enlarged); none when no frame can be taken.
std::shared_ptr<platform::UIImage> videoFrame(const std::filesystem::path& videoPath, double seconds, int maxWidth,
                                              int maxHeight);

}  // namespace chatmedia
