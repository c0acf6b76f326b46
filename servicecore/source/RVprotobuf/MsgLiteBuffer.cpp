/*
 * Writes a protobuf message behind its length as a varint, and reads such a frame back. The
 * buffer's storage is reused and grows when needed, so size_ and not the vector's size tells how
 * much of it is the frame.
 */
#include "servicecore/source/RVprotobuf/MsgLiteBuffer.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>
#include <climits>

#include "servicecore/source/RVprotobuf/WireErrorCode.h"

using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

int MsgLiteBuffer::Serialize(MsgLiteBuffer* buffer, const google::protobuf::MessageLite* message) {
    if (!buffer || !message) return static_cast<int>(rvcode::CODEC_NO_INPUT);
    // Reset first, so that a failure below does not leave the previous frame's size standing.
    buffer->size_ = 0;
    std::size_t byteSize = message->ByteSizeLong();
    if (byteSize > INT_MAX) return static_cast<int>(rvcode::CODEC_SERIALIZE_FAILED);
    // A 32-bit varint takes at most 5 bytes, so 8 are enough. A body of 300 bytes gets a prefix of
    // 2, and size_ becomes 302.
    std::size_t needed = byteSize + 8;
    if (buffer->bytes_.size() < needed) buffer->bytes_.resize(needed);
    std::uint8_t* start = buffer->bytes_.data();
    std::uint8_t* body = CodedOutputStream::WriteVarint32ToArray(static_cast<std::uint32_t>(byteSize), start);
    // Uses the sizes cached by ByteSizeLong above; the message must not change in between.
    std::uint8_t* end = message->SerializeWithCachedSizesToArray(body);
    if (static_cast<std::size_t>(end - body) != byteSize) return static_cast<int>(rvcode::CODEC_SERIALIZE_FAILED);
    buffer->size_ = static_cast<std::size_t>(end - start);
    return 0;
}

int MsgLiteBuffer::Parse(google::protobuf::MessageLite* message, const std::uint8_t* bytes, std::size_t length) {
    if (!message || !bytes || length == 0) return static_cast<int>(rvcode::CODEC_NO_INPUT);
    CodedInputStream input(bytes, length > INT_MAX ? INT_MAX : static_cast<int>(length));
    std::uint32_t declared = 0;
    if (!input.ReadVarint32(&declared)) return static_cast<int>(rvcode::CODEC_NO_LENGTH);
    // The position is the length of the prefix: 302 bytes with a prefix of 2 leave 300.
    std::size_t available = length - static_cast<std::size_t>(input.CurrentPosition());
    if (declared > available) return static_cast<int>(rvcode::CODEC_SHORT_MESSAGE);
    CodedInputStream::Limit limit = input.PushLimit(static_cast<int>(declared));
    // Merging adds to what the message already holds, so the caller passes an empty one to get the
    // frame's content alone.
    if (!message->MergeFromCodedStream(&input)) return static_cast<int>(rvcode::CODEC_PARSE_FAILED);
    // The body has to end exactly at the declared length; bytes behind it are not looked at.
    if (!input.ConsumedEntireMessage() || input.BytesUntilLimit() != 0) {
        return static_cast<int>(rvcode::CODEC_SHORT_MESSAGE);
    }
    input.PopLimit(limit);
    return 0;
}

int MsgLiteBuffer::Parse(google::protobuf::MessageLite* message, const std::string& bytes) {
    return Parse(message, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
