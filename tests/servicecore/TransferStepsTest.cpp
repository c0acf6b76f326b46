// The core's own steps around its transfers: the log order's deadline and
// its wait for Wi-Fi or LAN, and the gzip steps of file attachments.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "media/RecordingMediaLayer.h"
#include "servicecore/source/GzipFiles.h"
#include "servicecore/source/NetworkTypes.h"
#include "servicecore/source/servicecore.h"
#include "tests/foundation/TemporaryDirectory.h"

namespace {

std::string transferStepsFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// In a child process whose files may grow to 4 KiB: exits with 0 when the
// compression failed with -3 and left no output.
[[noreturn]] void compressWithinFourKilobytes(const std::string& input, const std::string& output) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int result = dravik_compressFile2Gz(input, output);
    std::_Exit(result == -3 && !std::filesystem::exists(output) ? 0 : 1);
}

}  // namespace

class TransferStepsTest : public ::testing::Test {
protected:
    TransferStepsTest() {
        core = std::make_unique<DravikCore>(DravikCoreCallbacks{},
                                            CallEnvironment{std::make_shared<RecordingMediaLayer>()});
        // Wi-Fi, with a login wanted.
        core->dravik_core_set_network_type(NETWORK_WIFI, 0, "10.0.0.5", "shop", false);
    }

    foundation_test::DataDirectory data;
    std::unique_ptr<DravikCore> core;
};

// A log the service switches on for a while is collected until its deadline,
// even when its upload is to wait for Wi-Fi or LAN; once the deadline has
// passed, the next keep-alive step uploads it, once.
TEST_F(TransferStepsTest, ALogSwitchedOnForAWhileGoesUpOnlyAfterItsDeadline) {
    const auto log = data.path() / "trace.log";
    std::ofstream(log) << "collected lines\n";
    core->transfers().dravik_core_set_log_files({log.string(), "", ""});
    const std::int64_t now = std::time(nullptr);

    core->transfers().dravik_core_compressAndUploadLogfile(true, 3, 2, now + 600);
    core->transfers().runTimers();
    EXPECT_TRUE(std::filesystem::exists(log)) << "still collecting";
    EXPECT_FALSE(std::filesystem::exists(log.string() + ".gz"));

    core->transfers().dravik_core_compressAndUploadLogfile(true, 3, 2, now - 1);
    core->transfers().runTimers();
    EXPECT_FALSE(std::filesystem::exists(log)) << "compressed for its upload";
    EXPECT_TRUE(std::filesystem::exists(log.string() + ".gz"));

    std::ofstream(log) << "the next log\n";
    core->transfers().runTimers();
    EXPECT_TRUE(std::filesystem::exists(log)) << "one upload only";
}

// A downloaded file attachment that does not inflate is no success: the
// compressed bytes are back under the attachment's name.
TEST_F(TransferStepsTest, ADamagedFileAttachmentIsPutBackUnderItsName) {
    const auto file = data.path() / "report.txt";
    const auto packed = data.path() / "packed.gz";
    std::ofstream(data.path() / "plain.txt") << std::string(5000, 'r');
    ASSERT_EQ(dravik_compressFile2Gz((data.path() / "plain.txt").string(), packed.string()), 0);
    // Its check value no longer fits its data.
    std::string damaged = transferStepsFileText(packed);
    damaged[damaged.size() - 8] = static_cast<char>(damaged[damaged.size() - 8] ^ 0xFF);
    std::ofstream(file, std::ios::binary) << damaged;

    _MediaThreadInfo record;
    record.msgType = 6;
    record.localPath = file.string();
    EXPECT_EQ(core->transfers().dravik_process_ondownload_file(7, 0, 0, record), 171037);
    EXPECT_EQ(transferStepsFileText(file), damaged);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".rvgz"));
    EXPECT_EQ(dravik_uncompressGz2File(file.string(), (data.path() / "out.txt").string()), -1);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "out.txt"));
}

// A compression that cannot write all of its output fails and leaves no
// short file behind (here the process may write 4 KiB per file).
TEST_F(TransferStepsTest, ACompressionThatCannotWriteFails) {
    const auto input = data.path() / "noise.bin";
    std::mt19937 noise(7);
    std::string bytes(200000, '\0');
    for (char& byte : bytes) byte = static_cast<char>(noise());
    std::ofstream(input, std::ios::binary) << bytes;
    const std::string output = (data.path() / "noise.bin.gz").string();
    EXPECT_EXIT(compressWithinFourKilobytes(input.string(), output), ::testing::ExitedWithCode(0), "");
}
