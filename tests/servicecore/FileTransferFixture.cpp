/*
 * Records what a file client reports and gives each test a fresh server and client in a directory
 * of its own. The result callbacks all go through add(), which stores the report under the lock
 * and wakes waitFor(); progress steps are kept in a second list under the same lock. Transfers
 * report from their own threads while the test thread waits and reads. The server has to exist
 * before the client can be told its port, and the client is taken down first.
 */
#include "tests/servicecore/FileTransferFixture.h"

#include <unistd.h>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

void RecordingFileOwner::add(FileReport report) {
    std::lock_guard lock(lock_);
    reports_.push_back(report);
    changed_.notify_all();
}

void RecordingFileOwner::onUploadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                            const _MediaThreadInfo&) {
    add({"upload", clientNo, reason, offset});
}

void RecordingFileOwner::onUploadLogFileResult(std::uint32_t clientNo, int reason) { add({"log", clientNo, reason}); }

void RecordingFileOwner::onDownloadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                              const _MediaThreadInfo&) {
    add({"download", clientNo, reason, offset});
}

void RecordingFileOwner::onDownloadServerFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                                    const _MediaThreadInfo&) {
    add({"serverFile", clientNo, reason, offset});
}

void RecordingFileOwner::onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) {
    // The pointer is copied under the lock but Cancel() is called after it is released. The mutex
    // is not recursive, so a report made from inside Cancel() would otherwise block in add().
    FileClient* cancelling;
    {
        std::lock_guard lock(lock_);
        progress_.push_back({clientNo, done, total});
        cancelling = cancelling_;
    }
    if (cancelling) cancelling->Cancel(clientNo);
}

void RecordingFileOwner::onCheckNetStatResult(float lost, std::uint32_t clientNo, int reason, int averageDelay,
                                              int minDelay, int maxDelay, const _MediaThreadInfo&) {
    add({"probe", clientNo, reason, 0, lost, averageDelay, minDelay, maxDelay});
}

// The condition looks through the stored reports before it sleeps, so a report that came before
// the call is found too. On a time-out the test is marked as failed and an empty report with
// reason 0 is returned.
FileReport RecordingFileOwner::waitFor(std::uint32_t clientNo, int timeoutMs) {
    std::unique_lock lock(lock_);
    FileReport found;
    const bool came = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const FileReport& report : reports_) {
            if (report.clientNo != clientNo) continue;
            found = report;
            return true;
        }
        return false;
    });
    EXPECT_TRUE(came) << "no report for transfer " << clientNo;
    return found;
}

std::size_t RecordingFileOwner::reportsOf(std::uint32_t clientNo) {
    std::lock_guard lock(lock_);
    std::size_t count = 0;
    for (const FileReport& report : reports_) count += report.clientNo == clientNo ? 1 : 0;
    return count;
}

std::vector<Progress> RecordingFileOwner::progressOf(std::uint32_t clientNo) {
    std::lock_guard lock(lock_);
    std::vector<Progress> found;
    for (const Progress& step : progress_) {
        if (step.clientNo == clientNo) found.push_back(step);
    }
    return found;
}

void FileTransferTest::SetUp() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process number keep test programs that run at the same time out of
    // each other's files; leftovers under the same name are removed first.
    directory = std::filesystem::temp_directory_path() /
                ("files-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory / "client");
    sandbox::FileServerOptions options;
    options.dataDirectory = directory / "server";
    server = std::make_unique<sandbox::FileServer>(options);
    FileClientLimits limits;
    limits.receiveWaitMs = 100;
    limits.connectTimeoutMs = 10000;
    client = std::make_unique<FileClient>(owner, limits);
    client->SetFileServer("127.0.0.1", server->port());
}

void FileTransferTest::TearDown() {
    // The client goes while its server still answers, and the directory goes last, when neither
    // can use it.
    client.reset();
    server.reset();
    std::filesystem::remove_all(directory);
}

std::filesystem::path FileTransferTest::writeFile(const std::string& name, const std::string& bytes) {
    const auto path = directory / "client" / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::size_t FileTransferTest::transfersOnceEnded() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client->TransferCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return client->TransferCount();
}

// A file that is missing or cannot be opened reads as an empty string, so a comparison with real
// content fails without an exception.
std::string FileTransferTest::readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string FileTransferTest::pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The i / 7 term keeps the bytes from repeating every 256: position 0 gives 0 and position 256
    // gives 36. Position 10240 gives 182, so a piece stored one place too early or late shows up
    // in a comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return bytes;
}
