#include "wire/MsgLiteBuffer.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>
#include <google/protobuf/wire_format_lite.h>
#include <climits>

#include "wire/WireErrorCode.h"

using google::protobuf::internal::WireFormatLite;
using google::protobuf::io::ArrayInputStream;
using google::protobuf::io::CodedInputStream;
using google::protobuf::io::CodedOutputStream;

namespace {

// Merges the slice into the message. Bounded by the slice's real size, a
// field that claims more bytes than the slice holds is refused before any
// memory is taken for it.
bool mergeSlice(google::protobuf::MessageLite& message, const std::uint8_t* body, int length) {
    ArrayInputStream input(body, length);
    return message.MergeFromBoundedZeroCopyStream(&input, length);
}

// Steps over the top-level fields of the slice without reading them into
// memory: where they end (before the slice's end at a zero tag or the end of
// a group), or -1 when one is cut or claims more bytes than the slice holds.
// The parser bounds a nested message by its claimed length alone, and would
// take memory for a text inside it by that claim: this refuses the claim.
// The varint fields numbered below varints.size() are read into it on the way.
int fieldsEnd(const std::uint8_t* body, int length, std::span<std::optional<std::uint64_t>> varints = {}) {
    CodedInputStream input(body, length);
    while (input.CurrentPosition() < length) {
        const int at = input.CurrentPosition();
        if (body[at] == 0) return at;
        const std::uint32_t tag = input.ReadTag();
        if (tag == 0) return -1;
        const auto type = WireFormatLite::GetTagWireType(tag);
        if (type == WireFormatLite::WIRETYPE_END_GROUP) return at;
        const std::uint32_t number = WireFormatLite::GetTagFieldNumber(tag);
        if (type == WireFormatLite::WIRETYPE_VARINT && number < varints.size()) {
            std::uint64_t value = 0;
            if (!input.ReadVarint64(&value)) return -1;
            varints[number] = value;
        } else if (!WireFormatLite::SkipField(&input, tag)) {
            return -1;
        }
    }
    return length;
}

// The message body of the frame at bytes, after its length prefix: 0, or
// the error of Parse.
int frameBody(const std::uint8_t* bytes, std::size_t length, const std::uint8_t*& body, int& declaredLength) {
    if (!bytes || length == 0) return static_cast<int>(rvcode::CODEC_NO_INPUT);
    CodedInputStream prefix(bytes, length > INT_MAX ? INT_MAX : static_cast<int>(length));
    std::uint32_t declared = 0;
    if (!prefix.ReadVarint32(&declared)) return static_cast<int>(rvcode::CODEC_NO_LENGTH);
    const auto prefixLength = static_cast<std::size_t>(prefix.CurrentPosition());
    if (declared > length - prefixLength) return static_cast<int>(rvcode::CODEC_SHORT_MESSAGE);
    if (declared > INT_MAX) return static_cast<int>(rvcode::CODEC_PARSE_FAILED);
    body = bytes + prefixLength;
    declaredLength = static_cast<int>(declared);
    return 0;
}

}  // namespace

int MsgLiteBuffer::Serialize(MsgLiteBuffer* buffer, const google::protobuf::MessageLite* message) {
    if (!buffer || !message) return static_cast<int>(rvcode::CODEC_NO_INPUT);
    buffer->size_ = 0;
    std::size_t byteSize = message->ByteSizeLong();
    if (byteSize > INT_MAX) return static_cast<int>(rvcode::CODEC_SERIALIZE_FAILED);
    std::size_t needed = byteSize + 8;
    if (buffer->bytes_.size() < needed) buffer->bytes_.resize(needed);
    std::uint8_t* start = buffer->bytes_.data();
    std::uint8_t* body = CodedOutputStream::WriteVarint32ToArray(static_cast<std::uint32_t>(byteSize), start);
    std::uint8_t* end = message->SerializeWithCachedSizesToArray(body);
    if (static_cast<std::size_t>(end - body) != byteSize) return static_cast<int>(rvcode::CODEC_SERIALIZE_FAILED);
    buffer->size_ = static_cast<std::size_t>(end - start);
    return 0;
}

int MsgLiteBuffer::Parse(google::protobuf::MessageLite* message, const std::uint8_t* bytes, std::size_t length) {
    if (!message) return static_cast<int>(rvcode::CODEC_NO_INPUT);
    const std::uint8_t* body = nullptr;
    int declared = 0;
    if (const int result = frameBody(bytes, length, body, declared); result != 0) return result;
    const int end = fieldsEnd(body, declared);
    if (end < 0 || !mergeSlice(*message, body, end)) return static_cast<int>(rvcode::CODEC_PARSE_FAILED);
    return end < declared ? static_cast<int>(rvcode::CODEC_SHORT_MESSAGE) : 0;
}

int MsgLiteBuffer::ParseVarints(const std::uint8_t* bytes, std::size_t length,
                                std::span<std::optional<std::uint64_t>> values) {
    const std::uint8_t* body = nullptr;
    int declared = 0;
    if (const int result = frameBody(bytes, length, body, declared); result != 0) return result;
    const int end = fieldsEnd(body, declared, values);
    if (end < 0) return static_cast<int>(rvcode::CODEC_PARSE_FAILED);
    return end < declared ? static_cast<int>(rvcode::CODEC_SHORT_MESSAGE) : 0;
}

int MsgLiteBuffer::Parse(google::protobuf::MessageLite* message, const std::string& bytes) {
    return Parse(message, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
