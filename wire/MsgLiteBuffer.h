#pragma once
// The frame codec of every wire message: a varint32 byte length followed by
// the serialised message. Envelopes travel in this form on the connector
// link, and the envelope's protodata holds its inner message in the same form.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace google::protobuf {
class MessageLite;
}

class MsgLiteBuffer {
public:
    // Replaces the buffer's content by the frame of message: 0, 171100 (no
    // message) or 171101 (the message cannot be serialised).
    static int Serialize(MsgLiteBuffer* buffer, const google::protobuf::MessageLite* message);
    // Merges the frame at bytes into message; bytes after the declared
    // length are ignored. 0, 171100 (no message or bytes, length not above 0),
    // 171102 (no length prefix), 171103 (the message cannot be read),
    // 171104 (the message ended before its declared length).
    static int Parse(google::protobuf::MessageLite* message, const std::uint8_t* bytes, std::size_t length);
    static int Parse(google::protobuf::MessageLite* message, const std::string& bytes);
    // Reads only the top-level varint fields of the frame at bytes whose
    // numbers are below values.size(), into values by number (the last of a
    // repeated field; a field not there stays empty), stepping over the other
    // fields without taking memory for them. The frame's layout is checked
    // as Parse checks it, with the same results.
    static int ParseVarints(const std::uint8_t* bytes, std::size_t length,
                            std::span<std::optional<std::uint64_t>> values);

    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }
    std::string str() const { return std::string(reinterpret_cast<const char*>(bytes_.data()), size_); }

private:
    std::vector<std::uint8_t> bytes_;  // keeps its capacity between frames
    std::size_t size_ = 0;
};
