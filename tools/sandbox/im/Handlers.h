#pragma once
// The families of requests of the IM service, each adding its handlers to
// the table in a file of its own.

#include <cstdint>
#include <string>

#include "tools/sandbox/im/Dispatch.h"

namespace sandbox::im {

// Login (20), logout (21), device report (22), push token (16), profile (23,
// 24), speed-test result (5).
void addSessionHandlers(Dispatch& dispatch);
// Send (29), sync (27), confirmation (15).
void addMessageHandlers(Dispatch& dispatch);

// A message whose attachment the file server stored: it goes to its
// receiver, an account or each member of a group but the sender, as a
// message of the sender with the attachment's name and address. False when
// the sender or the receiver is unknown (nothing is delivered).
struct AttachmentMessage {
    std::string sender;
    std::string receiver;
    std::uint32_t kind = 0;
    std::string domain;
    std::string fileName;
    std::string fileUrl;
};
bool deliverAttachment(Hub& hub, const AttachmentMessage& attachment);
// The customer-service channel (126) with its scripted desk.
void addDeskHandlers(Dispatch& dispatch);
// Groups (30 to 46) and their notices.
void addGroupHandlers(Dispatch& dispatch);
// Meeting and intercom rooms (47 to 55) and their notices (push 129).
void addMeetingHandlers(Dispatch& dispatch);
// Calls: call frames (127) and call-backs (56).
void addCallHandlers(Dispatch& dispatch);

}  // namespace sandbox::im
