/*
 * Builds PNG and JPEG bytes in memory and checks how UIImage and ImageCodec find, measure, decode
 * and encode them. The helpers at the top make whole, pixel-less or misdeclared pictures;
 * ImageTest writes some of them to a temporary resource directory, while others go straight to
 * imageWithData. BundleImagesTest has no such fixture and reads the resource directory the process
 * already has, so the fixture must put the former one back after each test. Several checks turn on
 * one distinction: an image can exist with a size from its header and still have no bitmap.
 */
#include "platform/foundation/Paths.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

using namespace platform;

namespace {

// Appends length, type, data and CRC, with numbers in big-endian order as PNG requires. The length
// counts the data alone, but the CRC covers type and data, which is why the two are joined in body
// first. A chunk is therefore 12 bytes longer than its data, and the fixed offsets in the tests
// below rely on that.
void appendChunk(std::vector<std::uint8_t>& png, const std::string& type, const std::vector<std::uint8_t>& data) {
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type.begin(), type.end());
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    be32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An RGB PNG whose rows use the Sub filter, so that decoding must undo it.
std::vector<std::uint8_t> makePng(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Width and height each get only their lowest byte here, so both must stay within 1 to 255.
    // The 8 and 2 are the bit depth and the RGB colour type.
    std::vector<std::uint8_t> header{
        0, 0, 0, static_cast<std::uint8_t>(width), 0, 0, 0, static_cast<std::uint8_t>(height), 8, 2, 0, 0, 0};
    appendChunk(png, "IHDR", header);
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(1);  // Sub
        for (int x = 0; x < width; ++x) {
            // Sub stores each byte as the difference from the pixel to its left. The first pixel
            // has no left neighbour and carries the colour; zeros after it repeat that colour
            // across the row.
            if (x == 0)
                raw.insert(raw.end(), {r, g, b});
            else
                raw.insert(raw.end(), {0, 0, 0});
        }
    }
    // compressBound gives the worst case for the buffer; compress then overwrites size with the
    // length really used, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> compressed(size);
    compress(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    compressed.resize(size);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

// 57 bytes: a PNG that declares an RGBA picture of the size and holds no pixels.
std::vector<std::uint8_t> pngDeclaring(std::uint32_t width, std::uint32_t height) {
    // The 57 bytes are 8 of signature, 25 for the header chunk (12 + 13), and 12 each for the
    // empty IDAT and IEND.
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", {});
    appendChunk(png, "IEND", {});
    return png;
}

// A real JPEG whose start-of-frame is changed to declare the size.
std::vector<std::uint8_t> jpegDeclaring(std::uint16_t width, std::uint16_t height) {
    Bitmap small{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 128)};
    auto jpeg = ImageCodec::encodeJpeg(small, 0.8);
    // Looks for the baseline start-of-frame marker, ff c0, starting after the two-byte
    // start-of-image. Two length bytes and one precision byte follow the marker, so the height
    // sits at i + 5 and the width at i + 7, height first. The bound keeps i + 8 inside the data.
    // If the marker is not found, the JPEG comes back still declaring 8 x 8.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

// The highest resident memory the process has reached, which Linux reports in KiB. It never falls,
// so the difference between two readings shows a peak even when the memory has since been freed.
long peakMemoryKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gives each test its own resource directory with an images folder, named after the test so that
// tests do not see each other's files.
class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = Paths::resourceDirectory();
        dir = std::filesystem::temp_directory_path() /
              ("ui-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "images");
        Paths::setResourceDirectory(dir);
    }
    void TearDown() override {
        Paths::setResourceDirectory(previous);
        std::filesystem::remove_all(dir);
    }
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before a test looks it up by name.
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(dir / "images" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path previous, dir;
};

TEST_F(ImageTest, NamedImagesComeFromTheBundleWithTheirSize) {
    write("Logo.png", makePng(121, 121, 10, 20, 30));
    // An @2x file holds two pixels to the point, so 80 x 60 pixels are reported as 40 x 30.
    write("IcMeChat@2x.png", makePng(80, 60, 0, 0, 0));
    auto jpeg = UIImageJPEGRepresentation(*UIImage::imageWithColor(*UIColor::redColor(), {30, 20}), 0.9);
    write("BG.jpg", jpeg);

    auto logo = UIImage::imageNamed("Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), (CGSize{121, 121}));
    EXPECT_EQ(logo->name(), "Logo");
    EXPECT_EQ(UIImage::imageNamed("IcMeChat")->size(), (CGSize{40, 30}));
    EXPECT_EQ(UIImage::imageNamed("BG")->size(), (CGSize{30, 20}));
    EXPECT_EQ(UIImage::imageNamed("Missing"), nullptr);
    // The path would lead back to the existing Logo.png, so the null result shows that names which
    // climb out of the folder are refused.
    EXPECT_EQ(UIImage::imageNamed("../images/Logo"), nullptr);
    // A name with its extension names that file or its @2x form, as on the
    // phone; one that names its @2x file that file alone.
    EXPECT_EQ(UIImage::imageNamed("Logo.png")->size(), (CGSize{121, 121}));
    EXPECT_EQ(UIImage::imageNamed("IcMeChat@2x.png")->size(), (CGSize{40, 30}));
    EXPECT_EQ(UIImage::imageNamed("BG.jpg")->size(), (CGSize{30, 20}));
    ASSERT_NE(UIImage::imageNamed("IcMeChat.png"), nullptr);
    EXPECT_EQ(UIImage::imageNamed("IcMeChat.png")->size(), (CGSize{40, 30}));
    EXPECT_EQ(UIImage::imageNamed("IcMeChat.png")->name(), "IcMeChat.png");
    EXPECT_EQ(UIImage::imageNamed("Logo@2x.png"), nullptr);
    // Expects the name from the lookup that has just failed, not the "Missing" that failed
    // earlier, so each check must directly follow its lookup.
    EXPECT_EQ(UIImage::takeMissingName(), "Logo@2x.png");
    EXPECT_EQ(UIImage::imageNamed("Missing.png"), nullptr);
    EXPECT_EQ(UIImage::takeMissingName(), "Missing.png");

    auto button = std::make_shared<UIButton>();
    button->setImage(UIImage::imageNamed("IcMeChat"));
    EXPECT_EQ(button->intrinsicContentSize(), (CGSize{40, 30}));
    EXPECT_EQ(std::make_shared<UIImageView>(logo)->frame().size, (CGSize{121, 121}));
}

// The screens lay out around the bundle's pictures: each name they use is
// there, at the size the screen is drawn for, so nothing lays out at 0x0
// (the tag sections name their arrows with the extension).
TEST(BundleImagesTest, EveryPictureTheScreensNameIsThereAtItsSize) {
    // Sizes are in points, which is why some are halves: 15.5 points at two pixels to the point is
    // 31 pixels.
    const std::pair<const char*, CGSize> pictures[] = {
        {"BG", {375, 667}},         {"Logo", {121, 121}},       {"RootVeltrona", {84, 26}}, {"RootVersion", {84, 15.5}},
        {"Guide1", {333.5, 333.5}}, {"Guide5", {333.5, 333.5}}, {"GuideBG", {375, 30}},     {"GuideDotOff", {7, 7}},
        {"GuideDotOn", {7, 7}},     {"ForgetPwd", {22.5, 15}},  {"TabHomePage", {25, 25}},  {"TabPatient", {25, 25}},
        {"TabKnowledge", {25, 25}}, {"TabCommunity", {25, 25}}, {"TabMe", {25, 25}},        {"NavBarBg", {375, 64}},
        {"None", {1, 1}},           {"NavBack", {12, 21}},      {"arrow_down.png", {12, 12}},
        {"arrow_right.png", {12, 12}},
    };
    for (const auto& [name, size] : pictures) {
        auto image = UIImage::imageNamed(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->size(), size) << name;
        // A size can be read from the header alone; asking for the bitmap shows that the pixels
        // decode too.
        EXPECT_TRUE(image->bitmap().has_value()) << name;
    }
}

// Where the picture is what tells a user what a control does, it is not a
// plain fill: a symbol stands on its ground (or on nothing), and the call
// keypad's keys differ from one another.
TEST(BundleImagesTest, EveryPictureThatTellsWhatAControlDoesShowsASymbol) {
    std::vector<std::string> names = {
        "call_answer_button", "call_answer_button_on", "call_refuse_button", "call_refuse_button_on",
        "call_hang_up_button", "call_hang_up_button_on", "dial_icon", "dial_icon_on", "mute_icon", "mute_icon_on",
        "handsfree_icon", "handsfree_icon_on", "mike_icon", "camera_switch", "voice_icon", "voice_icon_on",
        "keyboard_icon", "keyboard_icon_on", "facial_expression_icon", "facial_expression_icon_on", "add_icon",
        "add_icon_on", "emoji_delete", "emoji_delete_pressed", "ic_phone", "ic_user", "title_bar_more",
        "press_speak_icon_07", "NavBack", "title_bar_back", "title_bar_add"};
    // Pixels of the twelve keys in their normal state, for the comparison at the end. The "_on"
    // forms join only the symbol check.
    std::vector<std::vector<std::uint8_t>> keys;
    for (int key = 0; key <= 11; ++key) {
        char name[32];
        std::snprintf(name, sizeof name, "keyboard_%02d", key);
        names.emplace_back(name);
        names.push_back(std::string(name) + "_on");
        auto image = UIImage::imageNamed(name);
        ASSERT_TRUE(image && image->bitmap()) << name;
        keys.push_back(image->bitmap()->rgba);
    }
    for (const auto& name : names) {
        auto image = UIImage::imageNamed(name);
        ASSERT_TRUE(image && image->bitmap()) << name;
        // The ground is the commonest colour (alpha counted); at least one
        // pixel in a hundred stands out clearly from it.
        const auto& rgba = image->bitmap()->rgba;
        std::map<std::array<int, 4>, int> counts;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) ++counts[{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]}];
        const auto ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
        int standing = 0;
        for (const auto& [colour, count] : counts) {
            // Sum of the differences over red, green, blue and alpha. Opaque black on a fully
            // transparent black ground gives 255 and counts as standing out; the same black at
            // alpha 100 gives 100 and does not, so faint edge pixels are left out.
            int distance = 0;
            for (int c = 0; c < 4; ++c) distance += std::abs(colour[c] - ground[c]);
            if (distance > 150) standing += count;
        }
        // Strictly more than one in a hundred: a picture of 40 x 30 has 1200 pixels and needs at
        // least 13, since 12 * 100 only equals 1200.
        EXPECT_GT(standing * 100, static_cast<int>(rgba.size() / 4)) << name << " shows no symbol";
    }
    for (std::size_t a = 0; a < keys.size(); ++a) {
        for (std::size_t b = a + 1; b < keys.size(); ++b) EXPECT_NE(keys[a], keys[b]) << "keys " << a << " and " << b;
    }
}

TEST_F(ImageTest, PixelsDecodeEncodeAndTurnGrey) {
    auto png = UIImage::imageWithData(makePng(4, 2, 200, 100, 50));
    ASSERT_TRUE(png && png->bitmap());
    auto& pixels = png->bitmap()->rgba;
    // The last pixel of a row is stored as zeros, so it has the colour only if the Sub filter was
    // undone. The file has no alpha, and the decoder fills in 255.
    EXPECT_EQ((std::vector<std::uint8_t>(pixels.end() - 4, pixels.end())),
              (std::vector<std::uint8_t>{200, 100, 50, 255}));

    auto grey = png->grayImage();
    // 59.8 + 58.7 + 5.7 is 124.2; adding 0.5 before the cast rounds to the nearest value, here
    // 124.
    auto luma = static_cast<std::uint8_t>(0.299 * 200 + 0.587 * 100 + 0.114 * 50 + 0.5);
    EXPECT_EQ(grey->bitmap()->rgba[0], luma);
    EXPECT_EQ(grey->bitmap()->rgba[1], luma);

    auto small = UIImageJPEGRepresentation(*png, 0.1);
    auto large = UIImageJPEGRepresentation(*UIImage::imageWithData(makePng(64, 64, 9, 200, 90)), 1.0);
    ASSERT_FALSE(small.empty());
    auto decoded = UIImage::imageWithData(small);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->size(), (CGSize{4, 2}));
    EXPECT_GT(large.size(), small.size());

    EXPECT_EQ(UIImage::imageWithData({1, 2, 3}), nullptr);
    std::vector<std::uint8_t> truncated = makePng(4, 2, 1, 2, 3);
    // The signature and header chunk take 33 bytes, so 40 leaves the size readable but cuts the
    // file inside the first 8 bytes of the IDAT chunk, before its data.
    truncated.resize(40);
    auto broken = UIImage::imageWithData(truncated);
    ASSERT_NE(broken, nullptr);  // the header is readable
    EXPECT_FALSE(broken->bitmap().has_value());
    EXPECT_TRUE(UIImageJPEGRepresentation(*broken, 0.5).empty());
}

// The size an image reports is the size of its pixels: both come from the
// PNG header chunk, which must open the file.
TEST_F(ImageTest, PngHeaderMustComeFirst) {
    std::vector<std::uint8_t> sound = makePng(3, 2, 1, 2, 3);
    // The same file with a 16 x 16 text chunk moved before its header.
    std::vector<std::uint8_t> textFirst{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The text is 13 bytes long like a header, and its first eight read as 16 and 16. A reader
    // that took the size from fixed offsets without checking the chunk type would report 16 x 16.
    appendChunk(textFirst, "tEXt", {0, 0, 0, 16, 0, 0, 0, 16, 'a', 'b', 'c', 'd', 'e'});
    textFirst.insert(textFirst.end(), sound.begin() + 8, sound.end());
    // A header chunk too short to hold its fields.
    std::vector<std::uint8_t> shortHeader{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Twelve bytes of data where a header has thirteen; the length and CRC agree with the shorter
    // data, so only the size of the chunk is wrong.
    appendChunk(shortHeader, "IHDR", {0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0});
    // Byte 33 is where the chunk after the header starts: 8 of signature plus 25.
    shortHeader.insert(shortHeader.end(), sound.begin() + 33, sound.end());
    // A second header chunk, declaring another size, after the first.
    std::vector<std::uint8_t> twoHeaders(sound.begin(), sound.begin() + 33);
    appendChunk(twoHeaders, "IHDR", {0, 0, 0, 16, 0, 0, 0, 16, 8, 2, 0, 0, 0});
    twoHeaders.insert(twoHeaders.end(), sound.begin() + 33, sound.end());

    auto image = UIImage::imageWithData(sound);
    ASSERT_TRUE(image && image->bitmap());
    EXPECT_EQ(image->size(), (CGSize{3, 2}));
    EXPECT_EQ(image->bitmap()->width, 3);
    EXPECT_EQ(image->bitmap()->height, 2);
    for (const auto& refused : {textFirst, shortHeader}) {
        EXPECT_FALSE(ImageCodec::pixelSize(refused).has_value());
        EXPECT_FALSE(ImageCodec::decode(refused).has_value());
        EXPECT_EQ(UIImage::imageWithData(refused), nullptr);
    }
    // The size comes from the first header, yet decoding refuses the file, so this image exists
    // without pixels.
    EXPECT_EQ(UIImage::imageWithData(twoHeaders)->size(), (CGSize{3, 2}));
    EXPECT_FALSE(ImageCodec::decode(twoHeaders).has_value());
}

TEST_F(ImageTest, PicturesDeclaringMoreThanTheLimitAreRefusedBeforeTheirPixelsAreTaken) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // Whether an image object is expected. Decoding must fail in every case, since even the
        // one within the limit has no pixel data.
        bool withinLimit;
    };
    // The limit is on the number of pixels: 8192 x 4096 is 33,554,432, and one more row is already
    // too many. The width of 0xffffffff also does not fit a signed 32-bit integer, so it must be
    // refused before any narrowing makes it look small.
    const Case cases[] = {
        {"PNG declaring 16384 x 16384", pngDeclaring(16384, 16384), false},
        {"PNG declaring 4 Gi x 1", pngDeclaring(0xffffffffu, 1), false},
        {"PNG declaring 8192 x 4096, the limit, without its pixels", pngDeclaring(8192, 4096), true},
        {"JPEG declaring 60000 x 60000", jpegDeclaring(60000, 60000), false},
        {"JPEG declaring 8192 x 4097", jpegDeclaring(8192, 4097), false},
    };
    // Read after the cases are built, so the memory spent on encoding the JPEGs is not charged to
    // the decoder.
    const long before = peakMemoryKiB();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ImageCodec::decode(c.bytes).has_value());
        auto image = UIImage::imageWithData(c.bytes);
        EXPECT_EQ(image != nullptr, c.withinLimit);
        if (image) {
            EXPECT_FALSE(image->bitmap().has_value());
        }
    }
    EXPECT_EQ(pngDeclaring(16384, 16384).size(), 57u);
    // A picture at the limit would take 128 MiB for its bitmap alone; none of these takes it.
    EXPECT_LT(peakMemoryKiB() - before, 64 * 1024);
}

}  // namespace
