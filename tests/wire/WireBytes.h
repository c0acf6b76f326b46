#pragma once

#include <gtest/gtest.h>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>

#include <cstdint>
#include <initializer_list>
#include <string>

// Byte strings written as lists of byte values, as the wire examples give them.
inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(static_cast<std::uint8_t>(value)));
    return out;
}

inline std::string hex(const std::string& data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

inline std::string encode(const google::protobuf::MessageLite& message) {
    std::string out;
    EXPECT_TRUE(message.SerializeToString(&out));
    return out;
}

// The message behind its varint32 length, as payloads and frames carry it.
inline std::string lengthPrefixed(const google::protobuf::MessageLite& message) {
    std::string out;
    {
        google::protobuf::io::StringOutputStream stream(&out);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.WriteVarint32(static_cast<std::uint32_t>(message.ByteSizeLong()));
        message.SerializeWithCachedSizes(&coded);
    }
    return out;
}

// Expects the encoding of `message` to be `expected`, and the expected bytes to
// decode back into a message that encodes the same way.
template <typename Message>
void expectWire(const Message& message, const std::string& expected) {
    EXPECT_EQ(hex(encode(message)), hex(expected)) << message.GetTypeName();
    Message decoded;
    ASSERT_TRUE(decoded.ParseFromString(expected)) << message.GetTypeName();
    EXPECT_EQ(hex(encode(decoded)), hex(expected)) << message.GetTypeName();
}
