#pragma once
// The IM message model: a message and its body (text, voice, video, image,
// file). The voice, image and video bodies are file bodies.

#include <cstdint>
#include <memory>
#include <string>

enum class RVMessageBodyType { Text = 1, Voice = 2, Video = 3, Image = 4, File = 6 };

class RVMessageBody {
public:
    virtual ~RVMessageBody() = default;
    virtual RVMessageBodyType messageBodyType() const = 0;
};

class RVTextMessageBody : public RVMessageBody {
public:
    explicit RVTextMessageBody(std::string text = {}) : text(std::move(text)) {}
    RVMessageBodyType messageBodyType() const override { return RVMessageBodyType::Text; }
    std::string text;
};

// mediaDownloadStatus: 1 downloading, 2 downloaded, 3 failed; anything else
// not downloaded.
class RVFileMessageBody : public RVMessageBody {
public:
    RVFileMessageBody() = default;
    RVFileMessageBody(std::string localPath, std::string displayName)
        : localPath(std::move(localPath)), displayName(std::move(displayName)) {}
    RVMessageBodyType messageBodyType() const override { return RVMessageBodyType::File; }

    std::string localPath;
    std::string remotePath;
    std::string displayName;
    int mediaDownloadStatus = 0;
};

class RVVoiceMessageBody : public RVFileMessageBody {
public:
    using RVFileMessageBody::RVFileMessageBody;
    RVMessageBodyType messageBodyType() const override { return RVMessageBodyType::Voice; }
    std::int64_t duration = 0;  // whole seconds
};

class RVImageMessageBody : public RVFileMessageBody {
public:
    using RVFileMessageBody::RVFileMessageBody;
    RVMessageBodyType messageBodyType() const override { return RVMessageBodyType::Image; }
    std::string thumbnailRemotePath;
};

class RVVideoMessageBody : public RVFileMessageBody {
public:
    using RVFileMessageBody::RVFileMessageBody;
    RVMessageBodyType messageBodyType() const override { return RVMessageBodyType::Video; }
};

// messageState: 1 sending, 0 sent, -1 send failed, 2 received.
struct RVMessage {
    static constexpr std::int64_t kSending = 1;
    static constexpr std::int64_t kSent = 0;
    static constexpr std::int64_t kFailed = -1;
    static constexpr std::int64_t kReceived = 2;

    std::string sessionId;
    std::string messageId;
    std::string from;
    std::string to;
    std::string timestamp;  // milliseconds since 1970, decimal
    std::int64_t messageState = kSending;
    bool isGroup = false;
    std::string userData;
    std::uint64_t version = 0;  // the service's sequence number of a received message
    std::shared_ptr<RVMessageBody> messageBody;
};

// A command of the customer-service desk: a pushed desk event that carries
// no message (the desk's messages arrive as RVMessage). What each event
// means is the desk's; the fields are those the push carried, empty or 0
// when absent.
struct RVDeskCommand {
    std::uint32_t event = 0;
    std::string sender;  // the desk account
    std::string agentAccount;
    std::uint32_t agentId = 0;
    std::uint32_t transAgentId = 0;
    std::string content;
    std::string dateCreated;
};
