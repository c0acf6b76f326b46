#pragma once
// A file client with an owner that records every report, the sandbox's file
// server in a temporary directory, and helpers for files.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/http/FileClient.h"
#include "tools/sandbox/files/FileServer.h"

struct FileReport {
    std::string kind;  // upload, log, download, serverFile, probe
    std::uint32_t clientNo = 0;
    int reason = 0;
    std::uint32_t offset = 0;
    float lost = 0;
    int averageDelay = 0;
    int minDelay = 0;
    int maxDelay = 0;
};

struct Progress {
    std::uint32_t clientNo;
    std::uint32_t done;
    std::uint32_t total;
};

class RecordingFileOwner : public FileClientOwner {
public:
    std::uint32_t fileClientNo() override { return ++next_; }
    FileAccount fileAccount() override { return {"clerk01", "pharmacy-app", "device-0001", 2}; }
    void onUploadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset, const _MediaThreadInfo&) override;
    void onUploadLogFileResult(std::uint32_t clientNo, int reason) override;
    void onDownloadFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                              const _MediaThreadInfo&) override;
    void onDownloadServerFileResult(std::uint32_t clientNo, int reason, std::uint32_t offset,
                                    const _MediaThreadInfo&) override;
    void onFileProgress(std::uint32_t clientNo, std::uint32_t done, std::uint32_t total) override;
    void onCheckNetStatResult(float lost, std::uint32_t clientNo, int reason, int averageDelay, int minDelay,
                              int maxDelay, const _MediaThreadInfo&) override;

    // The one report of the transfer (fails the test when none came).
    FileReport waitFor(std::uint32_t clientNo, int timeoutMs = 20000);
    std::size_t reportsOf(std::uint32_t clientNo);
    std::vector<Progress> progressOf(std::uint32_t clientNo);
    // Cancels a transfer at its first progress report.
    void cancelAtFirstProgress(FileClient* client) { cancelling_ = client; }

private:
    void add(FileReport report);
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<FileReport> reports_;
    std::vector<Progress> progress_;
    std::uint32_t next_ = 0;
    FileClient* cancelling_ = nullptr;
};

class FileTransferTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path writeFile(const std::string& name, const std::string& bytes);
    static std::string readFile(const std::filesystem::path& path);
    static std::string pattern(std::size_t size);
    // The client's transfers once none is left, or after ten seconds: a
    // transfer's record goes after its report, on the transfer's thread.
    std::size_t transfersOnceEnded() const;

    std::filesystem::path directory;
    RecordingFileOwner owner;
    std::unique_ptr<sandbox::FileServer> server;
    std::unique_ptr<FileClient> client;
};
