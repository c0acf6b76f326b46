#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "wire/MessageCompression.h"
#include "wire/WireLimits.h"

class SendMsgInner;
class PushMsgInner;
class InstantMessage;

namespace wire {

// Message kinds of the send, push and stored messages.
inline constexpr std::uint32_t kTextMessage = 1;
inline constexpr std::uint32_t kCommandMessage = 9;

struct OutgoingMessage {
    std::uint32_t kind = kTextMessage;  // 1 text, 2 voice, 3 video, 4 image, 6 file
    std::string receiver;
    std::string text;
    std::string userData;
    std::string fileName;
};

// Fills a send request: the kind only when it is not text, the receiver, the
// user data when not empty, the file name for attachment kinds when not
// empty, and the text by the compression rule. False (nothing set) when the
// receiver is empty. compressResult, when given, receives zlib's result when
// compression was tried.
bool fillSendMsg(SendMsgInner& request, const OutgoingMessage& message, std::optional<int>* compressResult = nullptr);

// A received message as the application gets it: texts that were not sent
// stay empty optionals, the kind defaults to text and the body is inflated.
struct ReceivedMessage {
    std::optional<std::uint64_t> version;
    std::uint32_t kind = kTextMessage;
    std::optional<std::string> msgId;
    std::string text;
    std::optional<std::string> sender;
    std::optional<std::string> receiver;
    std::optional<std::string> userData;
    std::optional<std::string> fileName;
    std::optional<std::string> fileUrl;
    std::optional<std::string> dateCreated;
    std::optional<std::string> senderNickname;  // pushed messages only
    std::uint32_t customerServiceEvent = 0;     // stored messages only
    // The body was announced as compressed and did not inflate: text holds
    // the content as it came, up to its first zero byte.
    bool bodyInflateFailed = false;
    // The inflate of a body announced as compressed, when one was run.
    std::optional<BodyInflation> inflation;
};

// The text still allowed to the reply being read. Each message read takes its
// texts from it, its body by the announced length before it is inflated.
class TextBudget {
public:
    explicit TextBudget(std::size_t bytes = kReplyTextLimit) : left_(bytes) {}
    // False, and exhausted from then on, when the bytes do not fit.
    bool take(std::size_t bytes);
    bool exhausted() const { return exhausted_; }

private:
    std::size_t left_;
    bool exhausted_ = false;
};

// A pushed message without a version is not reported: empty result. A message
// that exhausts the budget is read no further (its body is not inflated).
std::optional<ReceivedMessage> readPushMsg(const PushMsgInner& push, TextBudget& budget);

// A stored message of a sync reply.
ReceivedMessage readInstantMessage(const InstantMessage& stored, TextBudget& budget);

}  // namespace wire
