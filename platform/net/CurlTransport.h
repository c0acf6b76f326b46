#pragma once
// The HTTP client's worker: one thread that runs every transfer through a
// libcurl multi handle, so that connections are kept alive and reused between
// requests. libcurl is loaded when the transport is made (CurlLibrary); when
// it cannot be, there is no thread and every operation fails with a
// connection error. Operations wait in a queue while the running ones fill the
// allowed number. Server certificates are always verified, against the
// system's store or the configured authority file.
//
// Easy handles are kept between transfers and reset before each reuse.
//
// Replies are bounded: the headers and the decoded body together may hold at
// most maxReplyBytes, a larger declared length is refused before the body
// arrives, and only the content encodings the transport asks for (gzip and
// deflate, which decode in small steps) are taken, one at a time.

#include "platform/foundation/ThreadAnnotations.h"
#include "platform/net/HTTPOperation.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

namespace platform {

struct CurlLibrary;

class CurlTransport {
public:
    using Outcome = std::variant<HTTPResponse, HTTPError>;
    // Called on the worker thread when a transfer ends (never for one that
    // was cancelled before it ended); on the caller's thread when libcurl
    // could not be loaded.
    using Finished = std::function<void(const std::shared_ptr<HTTPOperation>&, Outcome)>;

    CurlTransport(Finished finished, std::size_t maxRunning, std::size_t maxReplyBytes);
    ~CurlTransport();  // ends every transfer and the thread
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void add(std::shared_ptr<HTTPOperation> operation);
    // Makes the worker look for cancelled operations now.
    void wake();
    // Runs the block while no waiting operation can start: of the operations
    // it cancels, none starts in the slot another of them left.
    void withoutStarting(const std::function<void()>& block);
    void setCertificateAuthorityFile(std::filesystem::path file);

private:
    struct Transfer;
    void run();
    // Starts waiting operations while there is room, holding startMutex_.
    void startWaiting();
    void dropCancelled();
    void finish(Transfer* transfer, int curlCode);
    void failUnavailable(const std::shared_ptr<HTTPOperation>& operation);
    std::unique_ptr<Transfer> makeTransfer(std::shared_ptr<HTTPOperation> operation);
    // Takes the transfer's handle off the multi handle and keeps it, reset,
    // for the next transfer.
    void release(Transfer& transfer);

    Finished finished_;
    std::size_t maxRunning_;
    std::size_t maxReplyBytes_;
    const CurlLibrary* curl_ = nullptr;
    void* multi_ = nullptr;  // CURLM*; none when libcurl could not be loaded

    Mutex mutex_;
    std::vector<std::shared_ptr<HTTPOperation>> incoming_ GUARDED_BY(mutex_);
    bool stopping_ GUARDED_BY(mutex_) = false;
    std::filesystem::path caFile_ GUARDED_BY(mutex_);
    Mutex startMutex_;  // held while operations start, and by withoutStarting

    // Worker thread only.
    std::deque<std::shared_ptr<HTTPOperation>> waiting_;
    std::vector<std::unique_ptr<Transfer>> running_;
    // Easy handles of ended transfers, at most maxRunning_: a new transfer
    // takes one instead of making its own.
    std::vector<void*> idleHandles_;  // CURL*

    std::thread thread_;
};

}  // namespace platform
