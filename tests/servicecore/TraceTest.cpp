/*
 * Checks the lines the trace code hands to the log callback and writes to its file, and the sizes
 * and output of the Base64 encoder. The fixture installs a callback that stores each line with its
 * level, so a test can compare the lines with an expected text or with the file read back. The
 * trace switch and the callback outlive a test, so the fixture resets both after each one. The
 * Base64 test stands alone and needs no fixture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/dravikinterface.h"

namespace {

// "MMDD hh:mm:ss mmm " followed by rest.
bool matchesStamp(const std::string& line, const std::string& rest) {
    // A 9 stands for any digit, and every other character must match exactly. The shape has 18
    // characters, so with a rest of 16, such as "<plain.c:7   > x", the line must have exactly 34.
    // Checking the length first keeps line[i] in range.
    const std::string shape = "9999 99:99:99 999 ";
    if (line.size() != shape.size() + rest.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == '9' ? !digit : line[i] != shape[i]) return false;
    }
    return line.compare(shape.size(), std::string::npos, rest) == 0;
}

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        trace_set_log_callback([this](int level, const char* line) {
            levels.push_back(level);
            lines.emplace_back(line);
        });
    }
    void TearDown() override {
        trace_set_flag(false, "");
        // The callback captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        trace_set_log_callback(nullptr);
    }
    std::vector<int> levels;
    // Filled without a lock here: the threaded test relies on the trace code calling back for one
    // line at a time.
    std::vector<std::string> lines;
};

TEST_F(TraceTest, NothingIsWrittenWhileSwitchedOff) {
    trace_printf("dir/file.cpp", 1, "hidden");
    EXPECT_TRUE(lines.empty());
}

TEST_F(TraceTest, LinePrefixCarriesTimeAndSourcePosition) {
    trace_set_flag(true, "");
    trace_printf("/src/servicecore/RVserviceManage.cpp", 1234, "prototype=%u", 29u);
    trace_printf("plain.c", 7, "x");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(matchesStamp(lines[0], "<RVserviceManage.cpp:1234> prototype=29")) << lines[0];
    EXPECT_TRUE(matchesStamp(lines[1], "<plain.c:7   > x")) << lines[1];
    EXPECT_EQ(levels, (std::vector<int>{0, 0}));
}

TEST_F(TraceTest, LongTextIsCutAt2047Characters) {
    trace_set_flag(true, "");
    std::string text(3000, 'y');
    trace_printf("f.c", 1, "%s", text.c_str());
    ASSERT_EQ(lines.size(), 1u);
    // The limit covers the whole line: 18 characters of stamp and 11 of source position leave room
    // for 2018 of the 3000 letters.
    EXPECT_EQ(lines[0].size(), 2047u);
}

// Lines of several threads reach the callback in the order the file has
// them: the callback runs inside the writer's lock.
TEST_F(TraceTest, TheCallbackSeesTheLinesInTheFilesOrder) {
    auto path = std::filesystem::temp_directory_path() / ("trace-order-" + std::to_string(::getpid()) + ".log");
    // Switching on appends, so a file left behind under the same name would add its lines to the
    // count.
    std::filesystem::remove(path);
    trace_set_flag(true, path.string());
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 4; ++writer) {
        writers.emplace_back([writer] {
            for (int i = 0; i < 200; ++i) trace_printf("f.c", writer, "writer %d line %d", writer, i);
        });
    }
    for (std::thread& writer : writers) writer.join();
    trace_set_flag(false, "");

    std::ifstream in(path);
    std::vector<std::string> fileLines;
    for (std::string line; std::getline(in, line);) fileLines.push_back(line);
    EXPECT_EQ(fileLines.size(), 800u);
    EXPECT_EQ(lines, fileLines);
    std::filesystem::remove(path);
}

TEST_F(TraceTest, SwitchingOnTwiceAppendsToTheFile) {
    auto path = std::filesystem::temp_directory_path() / ("trace-" + std::to_string(::getpid()) + ".log");
    std::filesystem::remove(path);
    trace_set_flag(true, path.string());
    trace_printf("f.c", 1, "one");
    // The second switch-on must keep the line already written, and the later "three" must not
    // arrive because the trace is off by then.
    trace_set_flag(true, path.string());
    trace_printf("f.c", 2, "two\n");
    trace_set_flag(false, "");
    trace_printf("f.c", 3, "three");

    std::ifstream in(path);
    std::vector<std::string> fileLines;
    for (std::string line; std::getline(in, line);) fileLines.push_back(line);
    ASSERT_EQ(fileLines.size(), 3u);  // the text's own newline leaves an empty line
    EXPECT_NE(fileLines[0].find("> one"), std::string::npos);
    EXPECT_NE(fileLines[1].find("> two"), std::string::npos);
    EXPECT_EQ(fileLines[2], "");
    std::filesystem::remove(path);
}

TEST(Base64, EncodesTheStandardVectors) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"", ""},        {"a", "YQ=="},        {"abc", "YWJj"},       {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"}};
    for (const Case& c : cases) {
        std::vector<char> out(static_cast<std::size_t>(base64_encode_len(static_cast<int>(c.in.size()))));
        int written = base64_encode(out.data(), reinterpret_cast<const std::uint8_t*>(c.in.data()),
                                    static_cast<int>(c.in.size()));
        EXPECT_EQ(std::string(out.data()), c.out) << c.in;
        // The returned length counts the terminating zero: "foob" becomes 8 characters, so 9 is
        // returned.
        EXPECT_EQ(written, static_cast<int>(c.out.size()) + 1) << c.in;
        EXPECT_LE(written, static_cast<int>(out.size()));
    }
    EXPECT_EQ(base64_encode_len(3), 5);
    EXPECT_EQ(base64_encode_len(4), 9);
    EXPECT_EQ(base64_encode_len(0), 1);
}

}  // namespace
