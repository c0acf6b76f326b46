#pragma once
// The record of the request and response queues: request number, type code,
// frame bytes and, for call frames, the call id. Copies are deep.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Type code of a local keep-alive order; it is never sent.
inline constexpr std::uint32_t kKeepAliveOrderType = 0xFFFFFFFFu;
// Type codes with a role in the pipeline itself.
inline constexpr std::uint32_t kLoginType = 20;
inline constexpr std::uint32_t kSpeedResultType = 5;
inline constexpr std::uint32_t kCallType = 127;

class ReqMessage {
public:
    ReqMessage() { Init(); }

    void Init();
    // Copies length bytes; a null source leaves length zero bytes.
    void SetData(const std::uint8_t* data, std::size_t length);
    void SetData(std::vector<std::uint8_t> data) { data_ = std::move(data); }
    void SetFile(const std::uint8_t* callId, std::size_t length);

    const std::uint8_t* data() const { return data_.data(); }
    std::size_t dataLength() const { return data_.size(); }
    std::string callId() const { return std::string(file_.begin(), file_.end()); }

    std::int32_t clientNo = -1;
    std::uint32_t type = 0;

private:
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> file_;
};
