// Attachment upload and download of a 10 MB file over loopback through the
// file client, against the sandbox's file server, beside the same transfers
// made with libcurl (the "plain curl" peer) to the same server.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/foundation/Digest.h"
#include "servicecore/source/http/FileClient.h"
#include "tools/sandbox/files/FileServer.h"

namespace {

// This is both the size of the file that Setup writes and the size each download is checked
// against: 10 * 1024 * 1024 = 10,485,760 bytes. The throughput figures are computed from it too.
constexpr std::size_t kFileBytes = 10 * 1024 * 1024;
constexpr const char* kCompany = "tessaline";
constexpr const char* kPassword = "tessaline-files";
// The account the benchmark's uploads are kept under.
constexpr const char* kSender = "bench";

// Each upload is a new attachment: the server refuses to store one twice.
std::string nextToken(const char* prefix) {
    // The counter is shared by both upload benchmarks and outlives each call, so tokens stay
    // distinct even when the library runs a benchmark function several times: client-1, client-2,
    // then curl-3.
    static int next = 0;
    return std::string(prefix) + "-" + std::to_string(++next);
}

// Turns the file client's result callbacks into a blocking wait. It has room for one result, so a
// benchmark must start one transfer, call wait(), and only then start the next.
class WaitingOwner : public FileClientOwner {
public:
    std::uint32_t fileClientNo() override { return ++next_; }
    FileAccount fileAccount() override { return {kSender, "bench-app", "bench-device", 2}; }
    void onUploadFileResult(std::uint32_t, int reason, std::uint32_t, const _MediaThreadInfo&) override {
        done(reason);
    }
    void onUploadLogFileResult(std::uint32_t, int reason) override { done(reason); }
    void onDownloadFileResult(std::uint32_t, int reason, std::uint32_t, const _MediaThreadInfo&) override {
        done(reason);
    }
    void onDownloadServerFileResult(std::uint32_t, int reason, std::uint32_t, const _MediaThreadInfo&) override {
        done(reason);
    }
    void onFileProgress(std::uint32_t, std::uint32_t, std::uint32_t) override {}
    void onCheckNetStatResult(float, std::uint32_t, int reason, int, int, int, const _MediaThreadInfo&) override {
        done(reason);
    }
    // The predicate lets a result that arrived before the call return at once. Clearing finished_
    // under the lock makes the next call block for the next transfer. The benchmarks take 0 as
    // success.
    int wait() {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [this] { return finished_; });
        finished_ = false;
        return reason_;
    }

private:
    // Reason and flag change under one lock, so wait() cannot see the flag without the reason that
    // belongs to it.
    void done(int reason) {
        std::lock_guard lock(lock_);
        reason_ = reason;
        finished_ = true;
        changed_.notify_all();
    }
    std::mutex lock_;
    std::condition_variable changed_;
    bool finished_ = false;
    int reason_ = 0;
    std::uint32_t next_ = 0;
};

struct Setup {
    std::filesystem::path directory;
    std::filesystem::path file;
    std::unique_ptr<sandbox::FileServer> server;

    Setup() {
        directory = std::filesystem::temp_directory_path() / ("file-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
        file = directory / "attachment.bin";
        std::string bytes(kFileBytes, '\0');
        // The byte pattern depends only on the index, cut to eight bits: 7, 138, then 2 * 131 + 7
        // = 269, kept as 13. It repeats every 256 bytes.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before copy_file reads the file below.
        std::ofstream(file, std::ios::binary) << bytes;
        sandbox::FileServerOptions options;
        options.dataDirectory = directory / "server";
        server = std::make_unique<sandbox::FileServer>(options);
        // Puts the download's attachment straight into the server's storage, so the download
        // benchmarks do not depend on an upload having run. The server must exist first, because
        // it supplies the path.
        const auto stored = server->attachmentFile(kSender, "download", "attachment.bin");
        std::filesystem::create_directories(stored.parent_path());
        std::filesystem::copy_file(file, stored);
    }
    ~Setup() {
        // Members are destroyed only after this body ends, so the server is reset explicitly to be
        // gone before its data directory is removed.
        server.reset();
        std::filesystem::remove_all(directory);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server->port()); }
    // Removes an uploaded attachment (untimed), so that the runs do not fill the disk.
    void forget(const std::string& token, benchmark::State& state) {
        state.PauseTiming();
        std::filesystem::remove_all(server->attachmentFile(kSender, token, "attachment.bin").parent_path());
        state.ResumeTiming();
    }
    // The attachment both downloads read.
    std::string address() const { return server->attachmentURL(kSender, "download", "attachment.bin"); }
};

Setup& setup() {
    // Built on the first call and shared by all the benchmarks until the process exits. Each
    // benchmark calls setup() before its loop, which keeps writing the file and starting the
    // server out of the timings.
    static Setup shared;
    return shared;
}

void BM_FileClientUpload(benchmark::State& state) {
    WaitingOwner owner;
    FileClient client(owner);
    client.SetFileServer("127.0.0.1", setup().server->port());
    for (auto _ : state) {
        std::uint32_t clientNo = 0;
        const std::string token = nextToken("client");
        client.AsynUploadFile(clientNo, nullptr, token.c_str(), kCompany, kPassword, setup().file.c_str(), "peer", "",
                              4, 0, 1);
        // The wait is part of the timed work, since the result arrives through the owner's
        // callback. After SkipWithError the loop has to be left explicitly.
        if (owner.wait() != 0) {
            state.SkipWithError("upload failed");
            break;
        }
        setup().forget(token, state);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

void BM_FileClientDownload(benchmark::State& state) {
    WaitingOwner owner;
    FileClient client(owner);
    client.SetFileServer("127.0.0.1", setup().server->port());
    std::uint32_t clientNo = 0;
    const std::string address = setup().address();
    const auto copy = setup().directory / "copy.bin";
    for (auto _ : state) {
        client.AsynDownloadFile(clientNo, address.c_str(), "m", copy.c_str(), 0, 4);
        // The size is read only after a result of 0, because file_size throws when the file does
        // not exist.
        if (owner.wait() != 0 || std::filesystem::file_size(copy) != kFileBytes) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

// Write callback for libcurl, which may deliver a reply in several pieces, hence the append.
// Returning anything other than the number of bytes offered makes libcurl abort the transfer.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

void BM_CurlUpload(benchmark::State& state) {
    const std::string sig = platform::md5HexUppercase(std::string(kCompany) + kPassword);
    // The token parameter comes last so that each iteration can simply append its own. The company
    // is spelled out in the path and must be kept equal to kCompany, which the signature is made
    // from.
    const std::string upload = setup().base() + "/v1/Corp/tessaline/Upload/Attach?sig=" + sig + "&type=1&token=";
    // "{ 'msgSender':'bench','msgFileName':'attachment.bin'}" in base64.
    curl_slist* headers = curl_slist_append(
        nullptr, "rv_params:eyAnbXNnU2VuZGVyJzonYmVuY2gnLCdtc2dGaWxlTmFtZSc6J2F0dGFjaG1lbnQuYmluJ30=");
    headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
    // An empty value removes the Expect header that libcurl may otherwise add to a large POST,
    // which would add a wait for the server's go-ahead to the timing.
    headers = curl_slist_append(headers, "Expect:");
    for (auto _ : state) {
        const std::string token = nextToken("curl");
        const std::string url = upload + token;
        std::string reply;
        std::FILE* in = std::fopen(setup().file.c_str(), "rb");
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // With no read callback set, libcurl reads the body from this FILE with fread.
        curl_easy_setopt(curl, CURLOPT_READDATA, in);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(kFileBytes));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        // An HTTP error status alone does not make curl_easy_perform fail, so the reply text is
        // checked as well.
        const bool stored = curl_easy_perform(curl) == CURLE_OK && reply.find("000000") != std::string::npos;
        curl_easy_cleanup(curl);
        std::fclose(in);
        if (!stored) {
            state.SkipWithError("curl upload failed");
            break;
        }
        setup().forget(token, state);
    }
    // libcurl does not copy the header list, so it is freed only after the last handle that used
    // it.
    curl_slist_free_all(headers);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

void BM_CurlDownload(benchmark::State& state) {
    const std::string url = setup().base() + setup().address();
    const auto copy = setup().directory / "curl-copy.bin";
    for (auto _ : state) {
        std::FILE* out = std::fopen(copy.c_str(), "wb");
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
        const bool read = curl_easy_perform(curl) == CURLE_OK;
        curl_easy_cleanup(curl);
        // Closing flushes what stdio still buffers; checking the size before this could find the
        // file short.
        std::fclose(out);
        if (!read || std::filesystem::file_size(copy) != kFileBytes) {
            state.SkipWithError("curl download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileBytes));
}

}  // namespace

BENCHMARK(BM_FileClientUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlUpload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileClientDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
