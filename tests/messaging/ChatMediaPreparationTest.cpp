// Pictures, GIF pictures and video clips made ready to send: sizes, the
// eight orientations, bytes kept, MPEG-4 export and thumbnails of movies
// made here with FFmpeg's libraries, and a movie that cannot be converted.

#include "messaging/chat/cells/ChatViewVideoCell.h"
#include "messaging/chat/media/ChatMediaPreparation.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ImageCodec.h"
#include "tests/foundation/TemporaryDirectory.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <array>
#include <cstring>
#include <map>
#include <regex>

using namespace platform;

namespace {

// Drives the chatmedia functions and the video cell with real input, then judges them by the files
// they leave in the caches directory and the pixels they return. Input is made on the spot: solid
// or lettered bitmaps, a JPEG given a hand-built EXIF segment, and movies encoded by writeMovie.
// What was stored is read back through helpers such as jpegSize and streamsOf. The tests share
// global state, the clock override and the directories behind Paths, so the fixture resets the
// clock after each one. The last test stands apart from the fixture and inspects the built program
// instead.
class ChatMediaPreparationTest : public ::testing::Test {
protected:
    // A pinned clock is global and would outlive the test that set it, so it is cleared here even
    // when that test stopped early at a failed ASSERT.
    void TearDown() override { NSDate::setNowForTesting(std::nullopt); }

    // Looks only at the top level of the caches directory. The extension carries its dot and is
    // compared exactly, so ".jpg" does not match ".JPG".
    std::vector<std::filesystem::path> cachedFiles(const std::string& extension) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(Paths::cachesDirectory()))
            if (entry.path().extension() == extension) found.push_back(entry.path());
        return found;
    }

    // GoogleTest builds a new fixture object for each test, so this member is made afresh each
    // time. The exact file counts in the tests rely on the caches starting out empty.
    foundation_test::DataDirectory dataDirectory;
};

// Gives the pixel size found in the stored bytes, or nullopt if the file cannot be read, so
// callers assert the result before using it.
std::optional<ImageCodec::PixelSize> jpegSize(const std::filesystem::path& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return ImageCodec::pixelSize(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

// A bitmap of one letter a pixel: 'r', 'g', 'b', 'w', 'k' (black), 'y'.
Bitmap letters(const std::vector<std::string>& rows) {
    // Four bytes a pixel in R, G, B, A order. A letter that is not in this table makes at() throw.
    static const std::map<char, std::array<std::uint8_t, 4>> colours = {
        {'r', {255, 0, 0, 255}},     {'g', {0, 255, 0, 255}}, {'b', {0, 0, 255, 255}},
        {'w', {255, 255, 255, 255}}, {'k', {0, 0, 0, 255}},   {'y', {255, 255, 0, 255}}};
    // The width comes from the first row alone, so there must be at least one row and all rows
    // must be equally long. {"rgb", "wky"} gives 3 x 2 and 24 bytes.
    Bitmap bitmap{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
    for (const auto& row : rows)
        for (char letter : row)
            bitmap.rgba.insert(bitmap.rgba.end(), colours.at(letter).begin(), colours.at(letter).end());
    return bitmap;
}

TEST_F(ChatMediaPreparationTest, APhotoIsStored960HighAsJpegInTheCaches) {
    struct Case {
        CGSize picture;
        ImageCodec::PixelSize stored;
    };
    // The height becomes 960 and the width follows the proportions, enlarging as well as
    // shrinking: 1000 x 500 gives 960 * 1000 / 500 = 1920 wide, 3000 x 4000 gives 960 * 3000 /
    // 4000 = 720.
    const Case cases[] = {{{1000, 500}, {1920, 960}}, {{3000, 4000}, {720, 960}}, {{960, 960}, {960, 960}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.width);
        const auto path = chatmedia::saveToDocument(UIImage::imageWithColor(*UIColor::redColor(), c.picture));
        ASSERT_TRUE(path);
        EXPECT_EQ(path->parent_path(), Paths::cachesDirectory());
        EXPECT_TRUE(std::regex_match(path->filename().string(), std::regex(R"(\d{17}\.jpg)"))) << *path;
        const auto size = jpegSize(*path);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.stored.width);
        EXPECT_EQ(size->height, c.stored.height);
    }
    // No pixels: nothing is stored.
    EXPECT_FALSE(chatmedia::saveToDocument(nullptr));
}

TEST_F(ChatMediaPreparationTest, MediaOfOneMillisecondGetNamesOfTheirOwn) {
    // With the clock held still, the three saves below see the same time, so a name made from the
    // time alone would repeat.
    NSDate::setNowForTesting(NSDate::dateWithTimeIntervalSince1970(1'800'000'000.25));
    const auto picture = UIImage::imageWithColor(*UIColor::blueColor(), {10, 10});
    const auto first = chatmedia::saveToDocument(picture);
    const auto second = chatmedia::saveToDocument(picture);
    std::filesystem::path gif = Paths::temporaryDirectory() / "a.gif";
    writeFileAtomically(gif, "GIF89a", 0600);
    const auto third = chatmedia::saveGifToDocument(gif);
    ASSERT_TRUE(first && second && third);
    // Stems are compared, not whole names, because a .jpg and a .gif differ anyway. Stems matter
    // since a video's thumbnail is kept under the video's stem with .jpg, where it could otherwise
    // meet a photo.
    EXPECT_NE(first->stem(), second->stem());
    EXPECT_NE(second->stem(), third->stem());
    EXPECT_NE(first->stem(), third->stem());
    // Both photos are still on disk, so the second did not overwrite the first.
    EXPECT_EQ(cachedFiles(".jpg").size(), 2u);
}

TEST_F(ChatMediaPreparationTest, EveryOrientationIsRedrawnUpright) {
    // The upright picture, 3 wide and 2 high:   r g b
    //                                            w k y
    struct Case {
        UIImageOrientation orientation;
        std::vector<std::string> stored;  // how a camera turned it when storing
    };
    // Right, for example, is put upright by a quarter turn clockwise: the left column of "by",
    // "gk", "rw" read from the bottom up is r g b, the top row. LeftMirrored swaps rows and
    // columns, so its left column read downwards is r g b.
    const Case cases[] = {
        {UIImageOrientation::Up, {"rgb", "wky"}},
        {UIImageOrientation::UpMirrored, {"bgr", "ykw"}},
        {UIImageOrientation::Down, {"ykw", "bgr"}},
        {UIImageOrientation::DownMirrored, {"wky", "rgb"}},
        {UIImageOrientation::Right, {"by", "gk", "rw"}},
        {UIImageOrientation::Left, {"wr", "kg", "yb"}},
        {UIImageOrientation::LeftMirrored, {"rw", "gk", "by"}},
        {UIImageOrientation::RightMirrored, {"yb", "kg", "wr"}},
    };
    // Six different colours, so a wrong turn or a missed mirroring cannot yield the same pixels by
    // symmetry.
    const Bitmap upright = letters({"rgb", "wky"});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const auto picture = UIImage::imageWithBitmap(letters(c.stored), 1, c.orientation);
        // size() already answers for the upright picture, even where the bitmap behind it is 2
        // wide and 3 high.
        EXPECT_EQ(picture->size(), (CGSize{3, 2}));
        const auto fixed = chatmedia::fixOrientation(picture);
        ASSERT_TRUE(fixed && fixed->bitmap());
        EXPECT_EQ(fixed->imageOrientation(), UIImageOrientation::Up);
        EXPECT_EQ(fixed->bitmap()->width, 3);
        EXPECT_EQ(fixed->bitmap()->height, 2);
        // The bytes can be compared exactly because no JPEG coding or scaling comes between the
        // two bitmaps.
        EXPECT_EQ(fixed->bitmap()->rgba, upright.rgba);
    }
}

// A camera's JPEG: the picture with an EXIF segment holding the orientation
// tag, in Intel ("II") or Motorola ("MM") byte order.
std::vector<std::uint8_t> withExifOrientation(std::vector<std::uint8_t> jpeg, bool intel, std::uint8_t tag) {
    // Writes a 16-bit number given as low byte, then high byte, in the chosen byte order.
    auto pair = [intel](std::uint8_t low, std::uint8_t high) {
        return intel ? std::vector<std::uint8_t>{low, high} : std::vector<std::uint8_t>{high, low};
    };
    // The marker FF E1 and the segment's length, which is big-endian whatever order the EXIF data
    // uses. The length 0x22 is 34: 2 for itself, 6 for "Exif" and two zeros, 8 for the header, 2
    // for the entry count, 12 for the entry and 4 for the closing offset. Adding an entry means
    // raising it by 12.
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0};
    auto add = [&](const std::vector<std::uint8_t>& bytes) {
        segment.insert(segment.end(), bytes.begin(), bytes.end());
    };
    add(intel ? std::vector<std::uint8_t>{'I', 'I'} : std::vector<std::uint8_t>{'M', 'M'});
    add(pair(42, 0));
    // The directory's offset, counted from the byte order mark: 2 bytes of mark, 2 of the number
    // 42 and these 4 make 8.
    add(intel ? std::vector<std::uint8_t>{8, 0, 0, 0} : std::vector<std::uint8_t>{0, 0, 0, 8});
    add(pair(1, 0));        // one entry
    add(pair(0x12, 0x01));  // the orientation tag
    add(pair(3, 0));        // a short
    add(intel ? std::vector<std::uint8_t>{1, 0, 0, 0} : std::vector<std::uint8_t>{0, 0, 0, 1});
    // A short sits in the first two bytes of the four-byte value field, so in Motorola order the
    // tag is the second byte, not the fourth.
    add(intel ? std::vector<std::uint8_t>{tag, 0, 0, 0} : std::vector<std::uint8_t>{0, tag, 0, 0});
    // A zero offset: no further directory follows.
    add({0, 0, 0, 0});
    // The segment goes right after the two-byte start-of-image marker, so the input must be a
    // whole JPEG.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

TEST_F(ChatMediaPreparationTest, ACameraJpegIsStoredUprightByItsExifOrientation) {
    // Stored 40 wide and 20 high; turned sideways it shows 20 x 40 and is sent 480 x 960.
    const auto stored = ImageCodec::encodeJpeg(letters(std::vector<std::string>(20, std::string(40, 'r'))), 0.9);
    struct Case {
        bool intel;
        std::uint8_t tag;
        UIImageOrientation orientation;
        ImageCodec::PixelSize sent;
    };
    // Tags 5, 6 and 8 swap the sides: 20 x 40 at 960 high is 960 * 20 / 40 = 480 wide. Tag 3 keeps
    // them, giving 1920. Tag 9 lies outside the defined 1 to 8 and counts as upright.
    const Case cases[] = {
        {true, 6, UIImageOrientation::Right, {480, 960}},        {false, 6, UIImageOrientation::Right, {480, 960}},
        {true, 8, UIImageOrientation::Left, {480, 960}},         {false, 3, UIImageOrientation::Down, {1920, 960}},
        {true, 5, UIImageOrientation::LeftMirrored, {480, 960}}, {true, 9, UIImageOrientation::Up, {1920, 960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intel ? "II " : "MM ") + std::to_string(c.tag));
        const auto picture = UIImage::imageWithData(withExifOrientation(stored, c.intel, c.tag));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->imageOrientation(), c.orientation);
        const auto path = chatmedia::saveToDocument(picture);
        ASSERT_TRUE(path);
        const auto size = jpegSize(*path);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, c.sent.width);
        EXPECT_EQ(size->height, c.sent.height);
    }
}

TEST_F(ChatMediaPreparationTest, AGifIsKeptByteForByte) {
    std::string animation = "GIF89a\x02\x00\x02\x00\xf0\x00\x00";
    // Every byte value occurs, zero and line ends included, so a copy that treated the data as
    // text would show.
    for (int i = 0; i < 256; ++i) animation += static_cast<char>(i);
    const auto asset = Paths::temporaryDirectory() / "IMG_0001.GIF";
    ASSERT_TRUE(writeFileAtomically(asset, animation, 0600));
    const auto path = chatmedia::saveGifToDocument(asset);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->extension(), ".gif");
    EXPECT_EQ(readWholeFile(*path), animation);
    // An asset that cannot be read gives nothing and stores nothing.
    EXPECT_FALSE(chatmedia::saveGifToDocument(Paths::temporaryDirectory() / "gone.gif"));
    EXPECT_EQ(cachedFiles(".gif").size(), 1u);
}

// A movie as a camera would hand it over: MPEG-4 part 2 video in a QuickTime
// file, red for the first second and green after, with AAC sound when asked.
void writeMovie(const std::filesystem::path& path, int width, int height, double seconds, bool withSound) {
    // The ASSERT macros leave a function with a bare return, so this helper has to return void.
    AVFormatContext* output = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, "mov", path.c_str()), 0);
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    ASSERT_TRUE(videoCodec);
    AVCodecContext* video = avcodec_alloc_context3(videoCodec);
    video->width = width;
    video->height = height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame at ten frames a second, so a picture's pts is simply its index.
    video->time_base = {1, 10};
    // QuickTime files keep the codec's setup data in the file header instead of the stream. The
    // flag must be set before the encoder is opened, and the parameters copied after it, for that
    // data to reach the stream.
    video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ASSERT_GE(avcodec_open2(video, videoCodec, nullptr), 0);
    AVStream* videoStream = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;

    AVCodecContext* sound = nullptr;
    AVStream* soundStream = nullptr;
    if (withSound) {
        const AVCodec* soundCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        ASSERT_TRUE(soundCodec);
        sound = avcodec_alloc_context3(soundCodec);
        sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = 8000;
        av_channel_layout_default(&sound->ch_layout, 1);
        sound->bit_rate = 32000;
        // One tick is one sample, so pts counts samples.
        sound->time_base = {1, 8000};
        sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ASSERT_GE(avcodec_open2(sound, soundCodec, nullptr), 0);
        soundStream = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(soundStream->codecpar, sound);
        soundStream->time_base = sound->time_base;
    }
    ASSERT_GE(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    // Both streams must have been added by now. Writing the header may also replace their time
    // bases, which is why drain rescales each packet.
    ASSERT_GE(avformat_write_header(output, nullptr), 0);

    AVPacket* packet = av_packet_alloc();
    // Writes out what the encoder has ready and stops when it wants more input or has ended. The
    // interleaved writer takes over the packet's data and leaves it blank, so one packet serves
    // both streams.
    auto drain = [&](AVCodecContext* encoder, AVStream* stream) {
        while (avcodec_receive_packet(encoder, packet) >= 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            av_interleaved_write_frame(output, packet);
        }
    };
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    av_frame_get_buffer(picture, 0);
    const int frames = static_cast<int>(seconds * 10);
    for (int i = 0; i < frames; ++i) {
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is painted over.
        av_frame_make_writable(picture);
        const bool red = i < 10;
        // Y, U and V of red and green in video range. Frames 0 to 9 are red, so the frame at
        // exactly one second is the first green one.
        const int y = red ? 81 : 145, u = red ? 90 : 54, v = red ? 240 : 34;
        // Rows are linesize bytes apart, which can be more than the width. The two colour planes
        // have half the width and height.
        for (int row = 0; row < height; ++row) std::memset(picture->data[0] + row * picture->linesize[0], y, width);
        for (int row = 0; row < height / 2; ++row) {
            std::memset(picture->data[1] + row * picture->linesize[1], u, width / 2);
            std::memset(picture->data[2] + row * picture->linesize[2], v, width / 2);
        }
        picture->pts = i;
        avcodec_send_frame(video, picture);
        drain(video, videoStream);
    }
    // A null frame tells the encoder that input has ended, so that drain gets the packets it held
    // back.
    avcodec_send_frame(video, nullptr);
    drain(video, videoStream);
    if (sound) {
        AVFrame* samples = av_frame_alloc();
        samples->format = sound->sample_fmt;
        samples->nb_samples = sound->frame_size;
        av_channel_layout_copy(&samples->ch_layout, &sound->ch_layout);
        av_frame_get_buffer(samples, 0);
        // Sound goes in whole encoder frames, so it may run slightly past the requested length.
        for (std::int64_t at = 0; at < static_cast<std::int64_t>(seconds * 8000); at += sound->frame_size) {
            av_frame_make_writable(samples);
            auto* data = reinterpret_cast<float*>(samples->data[0]);
            // A square wave that changes sign every 10 samples, 400 Hz at 8000 a second. Counting
            // from at keeps it unbroken across frames.
            for (int i = 0; i < sound->frame_size; ++i) data[i] = static_cast<float>(((at + i) / 10) % 2 ? 0.2 : -0.2);
            samples->pts = at;
            avcodec_send_frame(sound, samples);
            drain(sound, soundStream);
        }
        avcodec_send_frame(sound, nullptr);
        drain(sound, soundStream);
        av_frame_free(&samples);
        avcodec_free_context(&sound);
    }
    // Flushes the packets still queued and completes the file, so it must come before the output
    // is closed.
    av_write_trailer(output);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avio_closep(&output->pb);
    avformat_free_context(output);
}

// Width and height are 0 for a sound stream.
struct StreamInfo {
    AVCodecID codec;
    int width;
    int height;
};
// The streams of a media file and its duration in seconds.
std::vector<StreamInfo> streamsOf(const std::filesystem::path& path, double& duration) {
    AVFormatContext* input = nullptr;
    std::vector<StreamInfo> streams;
    // On failure the list is empty and duration is left untouched, so callers set it first.
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return streams;
    avformat_find_stream_info(input, nullptr);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* parameters = input->streams[i]->codecpar;
        streams.push_back({parameters->codec_id, parameters->width, parameters->height});
    }
    duration = static_cast<double>(input->duration) / AV_TIME_BASE;
    avformat_close_input(&input);
    return streams;
}

TEST_F(ChatMediaPreparationTest, AMovieIsExportedToMpeg4WithinTheFrameAndItsThumbnailIsKept) {
    const auto movie = Paths::temporaryDirectory() / "IMG_0002.MOV";
    writeMovie(movie, 1280, 720, 2, true);
    const auto converted = chatmedia::convertToMp4(movie);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->parent_path(), Paths::cachesDirectory());
    EXPECT_TRUE(std::regex_match(converted->filename().string(), std::regex(R"(\d{17}\.mp4)"))) << *converted;
    double duration = 0;
    const auto streams = streamsOf(*converted, duration);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].codec, AV_CODEC_ID_H264);
    EXPECT_EQ(streams[0].width, 640);
    EXPECT_EQ(streams[0].height, 360);
    EXPECT_EQ(streams[1].codec, AV_CODEC_ID_AAC);
    // The tolerance leaves room for the sound's last, filled-up frame.
    EXPECT_NEAR(duration, 2.0, 0.2);

    // The thumbnail is the frame at one second (green), fitted into 360 x 480,
    // and is kept beside the video: later it comes from that file.
    const auto thumbnail = ChatViewVideoCell::getVideoImage(*converted);
    ASSERT_TRUE(thumbnail && thumbnail->bitmap());
    EXPECT_EQ(thumbnail->bitmap()->width, 360);
    // 640 x 360 is scaled by 360 / 640 = 0.5625, and 360 * 0.5625 = 202.5 is rounded up to 203.
    EXPECT_EQ(thumbnail->bitmap()->height, 203);
    const auto& middle = thumbnail->bitmap()->rgba;
    // Row 101, column 180 of a 360-wide picture at four bytes a pixel: byte 146160, the red value,
    // with green right after it. The limits are loose because the colours went through lossy
    // coding.
    const std::size_t centre = (101 * 360 + 180) * 4;
    EXPECT_GT(middle[centre + 1], 150) << "green";
    EXPECT_LT(middle[centre], 100);
    auto stored = *converted;
    stored.replace_extension(".jpg");
    ASSERT_TRUE(std::filesystem::exists(stored));

    // The video's row shows it.
    auto cell = ChatViewVideoCell::initWithIsSender(true, "video");
    auto message = std::make_shared<RVMessage>();
    message->messageState = RVMessage::kSent;
    message->messageBody = std::make_shared<RVVideoMessageBody>(converted->string(), converted->filename().string());
    cell->setFrame(CGRectMake(0, 0, 375, 150));
    cell->bubbleViewWithData(message);
    cell->layoutIfNeeded();
    ASSERT_TRUE(cell->displayImage()->image());
    EXPECT_EQ(cell->displayImage()->image()->size(), thumbnail->size());

    // With the video gone, the second call can only succeed from the stored thumbnail.
    std::filesystem::remove(*converted);
    const auto again = ChatViewVideoCell::getVideoImage(*converted);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), thumbnail->size());
}

TEST_F(ChatMediaPreparationTest, AShortSilentMovieKeepsItsSizeAndShowsItsLastFrame) {
    const auto movie = Paths::temporaryDirectory() / "short.mov";
    // Half a second makes five frames, all red, the last at 0.4 seconds.
    writeMovie(movie, 320, 240, 0.5, false);
    const auto converted = chatmedia::convertToMp4(movie);
    ASSERT_TRUE(converted);
    double duration = 0;
    const auto streams = streamsOf(*converted, duration);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].width, 320);
    EXPECT_EQ(streams[0].height, 240);
    // Shorter than a second: the last frame, red.
    const auto frame = chatmedia::videoFrame(*converted, 1, 360, 480);
    ASSERT_TRUE(frame && frame->bitmap());
    // 320 x 240 already fits into 360 x 480 and is not enlarged.
    EXPECT_EQ(frame->bitmap()->width, 320);
    EXPECT_GT(frame->bitmap()->rgba[0], 150) << "red";
}

TEST_F(ChatMediaPreparationTest, AMovieThatCannotBeConvertedGivesNothingAndLeavesNoFile) {
    const auto notAMovie = Paths::temporaryDirectory() / "notes.mov";
    writeFileAtomically(notAMovie, std::string(4096, 'x'), 0600);
    // One file exists but holds no movie, the other does not exist at all.
    const std::filesystem::path cases[] = {notAMovie, Paths::temporaryDirectory() / "missing.mov"};
    for (const auto& movie : cases) {
        SCOPED_TRACE(movie);
        EXPECT_FALSE(chatmedia::convertToMp4(movie));
        EXPECT_FALSE(chatmedia::videoFrame(movie, 1, 360, 480));
        EXPECT_FALSE(ChatViewVideoCell::getVideoImage(movie));
    }
    // Neither a half-written export nor a thumbnail may stay behind after a failure.
    EXPECT_TRUE(cachedFiles(".mp4").empty());
    EXPECT_TRUE(cachedFiles(".jpg").empty());
}

TEST(MediaLibrariesTest, TheApplicationLoadsThePictureAndVideoLibrariesOnlyWhenItUsesThem) {
    const std::filesystem::path program = std::filesystem::path(VELTRONA_BINARY_DIR) / "launch" / "veltrona";
    if (!std::filesystem::exists(program)) GTEST_SKIP() << "the application is not built";
    const auto linked = testsupport::runCommand("readelf -d '" + program.string() + "'");
    ASSERT_EQ(linked.status, 0);
    // Makes sure readelf really listed the libraries needed at start; on empty output the two
    // checks below would pass without proving anything.
    ASSERT_NE(linked.output.find("NEEDED"), std::string::npos);
    EXPECT_EQ(linked.output.find("libturbojpeg"), std::string::npos);
    EXPECT_EQ(linked.output.find("libavformat"), std::string::npos);
}

}  // namespace
