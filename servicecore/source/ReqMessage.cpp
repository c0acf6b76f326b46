/*
 * Resets a queue record and fills its two byte buffers; each setter here replaces the old bytes
 * with its own copy of the caller's.
 */
#include "servicecore/source/ReqMessage.h"

void ReqMessage::Init() {
    clientNo = -1;
    type = 0;
    data_.clear();
    file_.clear();
}

void ReqMessage::SetData(const std::uint8_t* data, std::size_t length) {
    if (data) {
        data_.assign(data, data + length);
    } else {
        data_.assign(length, 0);
    }
}

void ReqMessage::SetFile(const std::uint8_t* callId, std::size_t length) {
    if (callId) {
        file_.assign(callId, callId + length);
    } else {
        file_.assign(length, 0);
    }
}
