/*
 * Feeds byte strings to a FrameSplitter and compares what comes out with the expected events. A
 * frame is a length in 7-bit groups, lowest first, followed by that many bytes, and a lone zero
 * byte is a beat. The tests cover joined input, input cut at every position, and the limits on the
 * length and its prefix.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/FrameSplitter.h"

namespace {

// Frames are recorded with their length prefix, so they can be compared directly with the bytes
// that were fed.
struct Recorder : FrameSplitter::Sink {
    std::vector<std::string> events;  // frames as bytes, beats as "beat"
    void onFrame(const std::uint8_t* frame, std::size_t length) override {
        events.emplace_back(reinterpret_cast<const char*>(frame), length);
    }
    void onBeat() override { events.emplace_back("beat"); }
};

bool feed(FrameSplitter& splitter, const std::string& bytes, Recorder& recorder) {
    return splitter.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), recorder);
}

std::string frameOfLength(std::size_t length) {
    std::string frame;
    std::size_t v = length;
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        // The high bit is set while more groups follow: 200 becomes C8 01. The loop runs at least
        // once, so that a length of zero still gives one byte.
        frame.push_back(static_cast<char>(v ? b | 0x80 : b));
    } while (v);
    return frame + std::string(length, 'p');
}

TEST(FrameSplitter, CoalescedFramesAndBeatsComeOutInOrder) {
    FrameSplitter splitter;
    Recorder recorder;
    std::string a("\x02\x08\x01", 3), b("\x01\x10", 2);
    ASSERT_TRUE(feed(splitter, a + std::string(2, '\0') + b, recorder));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{a, "beat", "beat", b}));
    EXPECT_EQ(splitter.buffered(), 0u);
}

TEST(FrameSplitter, FrameSplitAcrossReadsAtEveryByte) {
    std::string frame = frameOfLength(200);  // two-byte prefix
    // A cut at 1 falls inside the two-byte prefix and a cut at 2 right after it; both halves
    // always hold at least one byte.
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        FrameSplitter splitter;
        Recorder recorder;
        ASSERT_TRUE(feed(splitter, frame.substr(0, cut), recorder));
        EXPECT_TRUE(recorder.events.empty()) << cut;
        ASSERT_TRUE(feed(splitter, frame.substr(cut), recorder));
        ASSERT_EQ(recorder.events.size(), 1u) << cut;
        EXPECT_EQ(recorder.events[0], frame);
    }
}

TEST(FrameSplitter, LengthLimits) {
    {
        FrameSplitter splitter;
        Recorder recorder;
        std::string largest = frameOfLength(FrameSplitter::kMaxFrameLength);
        ASSERT_TRUE(feed(splitter, largest, recorder));
        ASSERT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(recorder.events[0].size(), largest.size());
    }
    {
        FrameSplitter splitter;
        Recorder recorder;
        // The groups are 1, 0 and 64, so the length is 1 + 64 * 16384 = 1,048,577. It is refused
        // from the prefix alone, before any of the frame's bytes.
        EXPECT_FALSE(feed(splitter, std::string("\x81\x80\x40", 3), recorder));  // 1,048,577
        // The explicit size is needed because the literal would otherwise make an empty string.
        EXPECT_FALSE(feed(splitter, std::string("\x00", 1), recorder));          // stays failed
        EXPECT_TRUE(recorder.events.empty());
    }
    {
        // A ten-byte prefix of a negative 32-bit value is above the limit.
        FrameSplitter splitter;
        Recorder recorder;
        EXPECT_FALSE(feed(splitter, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 10), recorder));
    }
    {
        FrameSplitter splitter;
        Recorder recorder;
        // Each of these bytes adds zero to the length, so it is the number of prefix bytes that
        // ends the attempt and not the value.
        std::string endless(9, '\x80');
        EXPECT_TRUE(feed(splitter, endless, recorder));  // may still end on the tenth byte
        EXPECT_FALSE(feed(splitter, std::string("\x80", 1), recorder));
    }
}

}  // namespace
