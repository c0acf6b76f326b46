// Writes the seed corpora of the service-core targets, built with the wire
// message classes, into the corpus folder given (tests/fuzz/corpus):
//
//   build/tests/fuzz/service_fuzz_seeds tests/fuzz/corpus
//
// The handler targets take the payload of one reply or push (the codec frame
// of its message); the dispatch target takes a stream of envelope frames as
// the connector link carries them. Each gets small valid messages and the
// edge cases of its reader: cut frames, bodies that do not inflate or
// announce more than the limits, more text than a reply may hand out.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "LogUpload.pb.h"
#include "MsgLite.pb.h"
#include "PushMsg.pb.h"
#include "PushMsgNotify.pb.h"
#include "SyncMsgResp.pb.h"
#include "UserAuthResp.pb.h"
#include "servicecore/source/MessageRequests.h"
#include "wire/MsgLiteBuffer.h"
#include "wire/PayloadScrambler.h"
#include "wire/MessageCompression.h"
#include "wire/WireLimits.h"
#include "servicecore/source/ReqMessage.h"

namespace {

namespace fs = std::filesystem;

// Turns one message into the frame that both the payload seeds and the envelopes are made of. A
// message that fails to serialize aborts the whole run, so a broken frame never enters a corpus
// unnoticed; damaged seeds are made on purpose, by cutting or hand-writing bytes.
std::string frameOf(const google::protobuf::MessageLite& message) {
    MsgLiteBuffer buffer;
    if (MsgLiteBuffer::Serialize(&buffer, &message) != 0) std::abort();
    return buffer.str();
}

// Maps each seed to root/target/name, so the target string must be the corpus folder name of the
// fuzz target meant to read it.
class SeedWriter {
public:
    explicit SeedWriter(fs::path root) : root_(std::move(root)) {}

    void write(const std::string& target, const std::string& name, const std::string& bytes) {
        const fs::path folder = root_ / target;
        // An existing folder is no error, so the tool can be run again over a filled corpus.
        fs::create_directories(folder);
        // Binary mode keeps bytes equal to a newline from being translated on some platforms.
        // Opening truncates, so a seed of the same name is replaced, and the temporary stream
        // flushes and closes at the end of the statement.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        ++written_;
    }
    int written() const { return written_; }

private:
    fs::path root_;
    int written_ = 0;
};

// A body as the service sends it: compressed with its length when long.
template <typename Message>
void setBody(Message& message, const std::string& text) {
    wire::MessageBody body = wire::encodeMessageBody(text);
    message.set_msgcontent(body.content);
    // The length field stays unset when the encoder gives no length. Callers that want a false
    // announcement set the field again afterwards.
    if (body.uncompressedLength) message.set_msgcompresslen(*body.uncompressedLength);
}

// Forty numbered pieces with multi-byte characters: in UTF-8 each takes 23 bytes plus its digits,
// so 40 * 23 + 10 + 60 = 990 bytes.
std::string longText() {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "第" + std::to_string(i) + "条 follow-up note; ";
    return text;
}

// A zlib stream of a mebibyte of zeros: about a kilobyte on the wire.
std::string compressedZeros() { return wire::encodeMessageBody(std::string(wire::kFrameLimit, '\0')).content; }

// A template because stored messages and pushed ones are separate classes with the same setters.
// The id follows the version, 101 giving "msg-101". Callers change single fields after this call,
// since it would overwrite an earlier content or sender.
template <typename Message>
void fillMessage(Message& message, std::uint64_t version, const std::string& text) {
    message.set_version(version);
    message.set_msgid("msg-" + std::to_string(version));
    message.set_msgsender("13800000001");
    message.set_msgreceiver("13800000002");
    message.set_msgdatecreated("2026-05-01 09:30:00");
    setBody(message, text);
}

UserAuthRespInner fullLoginReply() {
    UserAuthRespInner reply;
    reply.set_authstate(1);
    reply.set_kickofftext("您的账号已在其他设备登录");
    reply.set_connectorid("connector-7");
    // The largest 64-bit value, 2^64 - 1.
    reply.set_version(18446744073709551615ull);
    reply.set_collect(1);
    TransferPolicy* transfer = reply.mutable_transferpolicy();
    transfer->set_type(1);
    for (const char* ip : {"10.0.0.1", "10.0.0.2"}) {
        ServerAddr* address = transfer->add_addr();
        address->set_ip(ip);
        address->set_port(8085);
        address->set_type(1);
    }
    reply.set_pversion(42);
    reply.set_softversion("2.3.1");
    reply.set_updatemode(2);
    // This is 2^53 + 1, the first whole number a double cannot hold: passed through one it becomes
    // 9007199254740992, so it exercises versions that lose precision as JSON numbers.
    reply.set_historyver(9007199254740993ull);
    reply.set_authtoken("t0k3n");
    IpSpeedTestPolicy* speed = reply.mutable_ipspeedtestpolicy();
    speed->set_policytype(1);
    // Only the address is set here, unlike the transfer addresses above, which also carry port and
    // type.
    speed->add_serveraddr()->set_ip("10.0.0.3");
    speed->set_remotehost("probe.example");
    LogUploadPolicy* log = reply.mutable_loguploadpolicy();
    log->set_enablelog(1);
    log->set_level(3);
    log->set_policy(2);
    log->set_timeout(30);
    reply.set_appledevicetoken(1);
    reply.mutable_configparams()->set_lots(5);
    return reply;
}

void writeLoginSeeds(SeedWriter& seeds) {
    const std::string full = frameOf(fullLoginReply());
    seeds.write("login_reply_fuzz", "full.bin", full);
    // Keeps the first half of the frame, so the reader runs out of bytes in the middle of the
    // message.
    seeds.write("login_reply_fuzz", "cut_inside.bin", full.substr(0, full.size() / 2));
    UserAuthRespInner minimal;
    minimal.set_authstate(0);
    seeds.write("login_reply_fuzz", "auth_state_only.bin", frameOf(minimal));
    UserAuthRespInner largest;
    // 4294967295 is 2^32 - 1, the top of the 32-bit fields, and would turn into -1 if narrowed to
    // a signed int.
    largest.set_authstate(4294967295u);
    largest.mutable_transferpolicy()->set_type(2);
    largest.mutable_loguploadpolicy()->set_timeout(4294967295u);
    largest.mutable_configparams()->set_lots(4294967295u);
    seeds.write("login_reply_fuzz", "largest_numbers.bin", frameOf(largest));
    // A frame around a message without fields, which differs from the next seed, where not even a
    // frame arrives.
    seeds.write("login_reply_fuzz", "empty_message.bin", frameOf(UserAuthRespInner()));
    seeds.write("login_reply_fuzz", "no_payload.bin", "");
}

void writeSyncSeeds(SeedWriter& seeds) {
    SyncMsgRespInner reply;
    fillMessage(*reply.add_syncmessages(), 101, "你好");
    InstantMessage* compressed = reply.add_syncmessages();
    fillMessage(*compressed, 102, longText());
    compressed->set_msgtype(6);
    compressed->set_msgfilename("report.pdf");
    compressed->set_msgfileurl("https://files.example/report.pdf");
    // The explicit length fixes the domain at three bytes. 0xff occurs nowhere in UTF-8, so this
    // domain is not valid text, in contrast to the JSON one of the command below.
    compressed->set_msgdomain(std::string("\x01\x02\xff", 3));
    compressed->set_zkqevent(3);
    seeds.write("sync_reply_fuzz", "plain_and_compressed.bin", frameOf(reply));

    SyncMsgRespInner command;
    InstantMessage* order = command.add_syncmessages();
    fillMessage(*order, 103, "refresh");
    order->set_msgtype(9);
    order->set_msgdomain("{\"cmd\":\"reload\"}");
    seeds.write("sync_reply_fuzz", "command.bin", frameOf(command));

    SyncMsgRespInner damaged;
    InstantMessage* notZlib = damaged.add_syncmessages();
    fillMessage(*notZlib, 104, "x");
    // The count of 22 is 17 bytes of text, the zero byte and "tail"; without it the string would
    // end before the zero. It replaces the body that fillMessage set.
    notZlib->set_msgcontent(std::string("not a zlib stream\0tail", 22));
    notZlib->set_msgcompresslen(50);
    InstantMessage* announcedShort = damaged.add_syncmessages();
    fillMessage(*announcedShort, 105, longText());
    // The body is sound but really inflates to 990 bytes, so it outgrows the 10 announced here.
    announcedShort->set_msgcompresslen(10);
    InstantMessage* beyondFrame = damaged.add_syncmessages();
    fillMessage(*beyondFrame, 106, longText());
    // 2^31, one more than a signed 32-bit integer holds and far beyond the mebibyte of a frame.
    beyondFrame->set_msgcompresslen(2147483648u);
    seeds.write("sync_reply_fuzz", "bodies_not_inflating.bin", frameOf(damaged));

    // Nine bodies announcing a mebibyte each: more than one reply may hand
    // out, refused by the announcements (the bodies are not even zlib).
    SyncMsgRespInner flood;
    // The announcements add up to 9 * 1048576 = 9437184 bytes while the contents take only 18, so
    // the seed stays tiny.
    for (int i = 0; i < 9; ++i) {
        InstantMessage* message = flood.add_syncmessages();
        message->set_version(200 + i);
        message->set_msgcontent("zz");
        message->set_msgcompresslen(static_cast<std::uint32_t>(wire::kFrameLimit));
    }
    seeds.write("sync_reply_fuzz", "beyond_reply_text.bin", frameOf(flood));
    // One body inflating to a mebibyte of zeros.
    SyncMsgRespInner large;
    InstantMessage* zeros = large.add_syncmessages();
    // Unlike in the flood above, the announced length is true, so this body can really be inflated
    // to its full size.
    zeros->set_version(210);
    zeros->set_msgcontent(compressedZeros());
    zeros->set_msgcompresslen(static_cast<std::uint32_t>(wire::kFrameLimit));
    seeds.write("sync_reply_fuzz", "mebibyte_body.bin", frameOf(large));

    seeds.write("sync_reply_fuzz", "no_messages.bin", frameOf(SyncMsgRespInner()));
    const std::string whole = frameOf(reply);
    // The last seven bytes belong to message 102, so the cut comes after message 101 has gone by
    // whole.
    seeds.write("sync_reply_fuzz", "cut_inside.bin", whole.substr(0, whole.size() - 7));
}

void writePushSeeds(SeedWriter& seeds) {
    PushMsgInner text;
    fillMessage(text, 301, "在吗？");
    text.set_sendernickname("张医生");
    text.set_msgdomain("user data");
    seeds.write("push_message_fuzz", "text.bin", frameOf(text));
    PushMsgInner compressed;
    fillMessage(compressed, 302, longText());
    compressed.set_msgtype(4);
    compressed.set_msgfilename("photo.jpg");
    seeds.write("push_message_fuzz", "compressed.bin", frameOf(compressed));
    PushMsgInner command;
    // As a double this version rounds up to 2^64. The recording sink compares versions as doubles,
    // so the rounded number in the JSON text still matches.
    fillMessage(command, 18446744073709551615ull, "cmd");
    command.set_msgtype(9);
    command.set_msgdomain("{\"cmd\":\"kick\"}");
    seeds.write("push_message_fuzz", "command_last_version.bin", frameOf(command));
    PushMsgInner noVersion;
    noVersion.set_msgcontent("lost");
    seeds.write("push_message_fuzz", "no_version.bin", frameOf(noVersion));
    PushMsgInner notInflating;
    fillMessage(notInflating, 303, "x");
    // Begins with a valid zlib header and then stops inside the first block, so inflating fails
    // later than for bytes that are no zlib at all. The count of 4 keeps the two zero bytes.
    notInflating.set_msgcontent(std::string("\x78\x9c\x00\x00", 4));
    notInflating.set_msgcompresslen(300);
    seeds.write("push_message_fuzz", "body_not_inflating.bin", frameOf(notInflating));
    PushMsgInner bomb;
    bomb.set_version(304);
    bomb.set_msgcontent(compressedZeros());
    bomb.set_msgcompresslen(static_cast<std::uint32_t>(wire::kFrameLimit));
    seeds.write("push_message_fuzz", "mebibyte_body.bin", frameOf(bomb));
    PushMsgInner rawBytes;
    // The 14 bytes include the zero in the middle, so code treating the body as a C string would
    // see only the first two.
    fillMessage(rawBytes, 305, std::string("\xff\xfe\x00 after zero", 14));
    seeds.write("push_message_fuzz", "raw_bytes.bin", frameOf(rawBytes));

    PushMsgNotifyInner notice;
    notice.set_version(77);
    seeds.write("push_notify_fuzz", "version.bin", frameOf(notice));
    // The same object is reused, so this frame differs from the previous one in the version alone.
    notice.set_version(18446744073709551615ull);
    seeds.write("push_notify_fuzz", "last_version.bin", frameOf(notice));
    seeds.write("push_notify_fuzz", "empty_message.bin", frameOf(PushMsgNotifyInner()));
    // Field 1 as a text instead of a number.
    seeds.write("push_notify_fuzz", "version_as_text.bin", std::string("\x03\x0a\x01z", 4));
}

// The frame of an envelope; a payload is the codec frame of its message.
std::string envelope(std::uint32_t type, std::uint32_t code, const std::string& payload = "", bool reply = true,
                     std::uint32_t clientNo = 1, bool scrambled = false) {
    // Type 0 and an empty unscrambled payload leave their fields unset, and a push gets no request
    // number whatever clientNo says.
    MsgLiteInner message;
    if (type != 0) message.set_prototype(type);
    if (reply) message.set_protoclientno(clientNo);
    message.set_protoerrorcode(code);
    if (scrambled) {
        std::uint32_t plainLength = 0;
        // EncryptPayload fills plainLength, so it has to run before the length is stored in the
        // envelope.
        message.set_protodata(EncryptPayload(payload, kDefaultPayloadKey, plainLength));
        message.set_protoencrypt(plainLength);
    } else if (!payload.empty()) {
        message.set_protodata(payload);
    }
    return frameOf(message);
}

void writeDispatchSeeds(SeedWriter& seeds) {
    SyncMsgRespInner sync;
    fillMessage(*sync.add_syncmessages(), 101, "你好");
    PushMsgInner push;
    fillMessage(push, 301, longText());
    PushMsgNotifyInner notice;
    notice.set_version(302);
    UserAuthRespInner pushedState;
    pushedState.set_authstate(2);
    pushedState.set_kickofftext("kicked");
    LogUploadInner logOrder;
    logOrder.set_enablelog(1);
    logOrder.set_timeout(10);
    // Built by count, since a "\0" literal would convert to an empty string and add no beat to the
    // stream.
    const std::string beat(1, '\0');

    // Frames are joined without separators. The replies carry request numbers 1 to 4, and the
    // pushes between them carry none.
    seeds.write("response_dispatch_fuzz", "session.bin",
                envelope(kLoginType, 200, frameOf(fullLoginReply())) + beat +
                    envelope(kSyncMsgType, 200, frameOf(sync), true, 2) +
                    envelope(kPushMsgNotifyType, 200, frameOf(notice), false) +
                    envelope(kPushMsgType, 200, frameOf(push), false) + beat +
                    envelope(6, 200, frameOf(pushedState), false) + envelope(7, 200, frameOf(logOrder), false) +
                    envelope(kSendMsgType, 200, "", true, 3) + envelope(21, 200, "", true, 4));
    // The 0 passed for the push is unused; it is there only to reach the scrambled argument.
    seeds.write("response_dispatch_fuzz", "scrambled.bin",
                envelope(kPushMsgType, 200, frameOf(push), false, 0, true) +
                    envelope(kSyncMsgType, 200, frameOf(sync), true, 5, true));
    // In progress, connect acknowledgement, a re-login order, a connector
    // error of an unhandled type and of a frame without type, a speed-test
    // result, a call frame without number and a reply to no request.
    seeds.write("response_dispatch_fuzz", "service_codes.bin",
                envelope(kSyncMsgType, 100, "", true, 6) + envelope(kSyncMsgType, 202, "", true, 6) +
                    envelope(kSendMsgType, 580002, "", true, 7) + envelope(99, 550001, "", true, 8) +
                    envelope(0, 559999, "", false) + envelope(kSpeedResultType, 200, "", true, 9) +
                    envelope(kCallType, 200, "call", false) + envelope(kLoginType, 520003, "", true, 4294967295u));
    // A frame whose envelope is damaged between two sound ones, then a frame
    // cut by the end of the stream.
    const std::string sound = envelope(kPushMsgNotifyType, 200, frameOf(notice), false);
    // The damaged frame has a correct length of 3, so the splitter can still find the sound frame
    // after it. Inside, tag 0x08 starts a number whose two bytes both announce a further byte that
    // never comes.
    seeds.write("response_dispatch_fuzz", "damaged_between.bin",
                sound + std::string("\x03\x08\x80\x80", 4) + sound + sound.substr(0, sound.size() - 2));
}

}  // namespace

// Returns 2 on a wrong argument count, before anything is written. The writers share only the
// counter, so their order does not matter.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: service_fuzz_seeds CORPUS_FOLDER\n";
        return 2;
    }
    SeedWriter seeds(argv[1]);
    writeLoginSeeds(seeds);
    writeSyncSeeds(seeds);
    writePushSeeds(seeds);
    writeDispatchSeeds(seeds);
    // Counts the write calls: 6 login, 7 sync, 11 push and 4 dispatch seeds make 28.
    std::cout << seeds.written() << " seeds written under " << argv[1] << "\n";
    return 0;
}
