// Byte vectors of the envelope, login, confirmation, sync, order and
// customer-service messages.
#include "tests/wire/WireBytes.h"

#include "ConfirmMsg.pb.h"
#include "IpSpeedTest.pb.h"
#include "IpTransfer.pb.h"
#include "MsgLite.pb.h"
#include "SyncMsgResp.pb.h"
#include "UserAuth.pb.h"
#include "UserAuthResp.pb.h"
#include "ZKQEventData.pb.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

TEST(Envelope, EmptyEnvelopeIsAKeepAliveFrame) {
    MsgLiteInner envelope;
    EXPECT_EQ(encode(envelope), "");
    // The length 0 still takes one varint byte, so the frame is a single 00 while the message
    // itself has no bytes.
    EXPECT_EQ(hex(lengthPrefixed(envelope)), "00");
    EXPECT_EQ(envelope.protoerrorcode(), 0u);
}

// The setters run in mixed order to show that the output follows field numbers and not the order
// of the calls. The value 200 needs two bytes: its low seven bits, 0x48, with the continuation bit
// give C8, and the remaining 1 follows.
TEST(Envelope, EveryFieldInNumberOrder) {
    MsgLiteInner envelope;
    envelope.set_prototoken("t");
    envelope.set_protoencrypt(3);
    envelope.set_protoerrorcode(200);
    envelope.set_protosource("s");
    envelope.set_protobackexp("b");
    envelope.set_protoclientno(7);
    envelope.set_protodata(bytes({0x02, 0x08, 0x01}));
    envelope.set_prototype(29);
    expectWire(envelope, bytes({0x08, 0x1D, 0x12, 0x03, 0x02, 0x08, 0x01, 0x18, 0x07, 0x22, 0x01, 'b',
                                0x2A, 0x01, 's',  0x30, 0xC8, 0x01, 0x38, 0x03, 0x42, 0x01, 't'}));
    EXPECT_EQ(envelope.GetTypeName(), "MsgLiteInner");
}

// The reply carries field 3 with the value 0 (18 00) and the push carries no field 3 at all;
// has_protoclientno() is what tells the two apart.
TEST(Envelope, ClientNumberZeroCountsAsPresent) {
    MsgLiteInner reply;
    ASSERT_TRUE(reply.ParseFromString(bytes({0x08, 0x1E, 0x18, 0x00})));
    EXPECT_TRUE(reply.has_protoclientno());
    MsgLiteInner push;
    ASSERT_TRUE(push.ParseFromString(bytes({0x08, 0x13})));
    EXPECT_FALSE(push.has_protoclientno());
}

// The field has a schema default of 1. Reading it returns that default without making the field
// present, and Clear() goes back to 1 rather than to 0.
TEST(LoginRequest, NothingSetEncodesNothingAndReadsAuthTypeOne) {
    UserAuthInner login;
    EXPECT_EQ(encode(login), "");
    EXPECT_EQ(login.authtype(), 1u);
    EXPECT_FALSE(login.has_authtype());
    login.set_authtype(3);
    login.Clear();
    EXPECT_EQ(login.authtype(), 1u);
}

// Fields are set from the highest number down, yet come out from 1 to 11. Tag 3A is field 7 with
// its length of 6 for the version text, and tag 5A is field 11 (11 * 8 + 2).
TEST(LoginRequest, EveryFieldHasItsTag) {
    UserAuthInner login;
    login.set_pwd("p");
    login.set_network(6);
    login.set_mode(2);
    login.set_imei("i");
    login.set_sdkversion("3.0.4r");
    login.set_sig("s");
    login.set_device(2);
    login.set_timestamp("t");
    login.set_username("u");
    login.set_appid("a");
    login.set_authtype(1);
    expectWire(login, bytes({0x08, 0x01, 0x12, 0x01, 'a',  0x1A, 0x01, 'u',  0x22, 0x01, 't', 0x28,
                             0x02, 0x32, 0x01, 's',  0x3A, 0x06, '3',  '.',  '0',  '.',  '4', 'r',
                             0x42, 0x01, 'i',  0x48, 0x02, 0x50, 0x06, 0x5A, 0x01, 'p'}));
}

// Only fields 1 and 10 appear; tag 50 is 10 * 8 as a varint. The untouched fields leave no trace
// on the wire.
TEST(LoginRequest, TokenReloginCarriesTwoFields) {
    UserAuthInner login;
    login.set_network(6);
    login.set_authtype(2);
    expectWire(login, bytes({0x08, 0x02, 0x50, 0x06}));
}

// A value equal to the default is still written once it was set, unlike the untouched field above
// that merely reads as 1.
TEST(LoginRequest, AuthTypeOneSetExplicitlyIsWritten) {
    UserAuthInner login;
    login.set_authtype(1);
    EXPECT_EQ(hex(encode(login)), "08 01");
}

TEST(LoginReply, EveryFieldAndOrder) {
    UserAuthRespInner reply;
    reply.set_authstate(1);
    reply.set_kickofftext("k");
    reply.set_connectorid("c");
    reply.set_version(5);
    reply.set_collect(1);
    // The policy becomes field 6 with 7 bytes: 0A 03 opens an address entry of three bytes (0A 01
    // 'h'), and 10 01 is the type, written last although it could be set in any order.
    TransferPolicy* transfer = reply.mutable_transferpolicy();
    transfer->add_addr()->set_ip("h");
    transfer->set_type(1);
    reply.set_pversion(6);
    reply.set_softversion("v");
    reply.set_updatemode(2);
    reply.set_historyver(3);
    reply.set_authtoken("a");
    // Lengths nest: 62 04 is field 12 with four bytes, in which 12 02 is one server entry of two
    // bytes, in which 10 50 is port 80.
    reply.mutable_ipspeedtestpolicy()->add_serveraddr()->set_port(80);
    reply.mutable_loguploadpolicy()->set_enablelog(1);
    reply.set_appledevicetoken(1);
    // Setting zero makes both the parameter and its enclosing message present, hence 7A 02 08 00
    // at the end.
    reply.mutable_configparams()->set_lots(0);
    expectWire(reply, bytes({0x08, 0x01, 0x12, 0x01, 'k',  0x1A, 0x01, 'c',  0x20, 0x05, 0x28, 0x01, 0x32,
                             0x07, 0x0A, 0x03, 0x0A, 0x01, 'h',  0x10, 0x01, 0x38, 0x06, 0x42, 0x01, 'v',
                             0x48, 0x02, 0x50, 0x03, 0x5A, 0x01, 'a',  0x62, 0x04, 0x12, 0x02, 0x10, 0x50,
                             0x6A, 0x02, 0x08, 0x01, 0x70, 0x01, 0x7A, 0x02, 0x08, 0x00}));
}

// Reading an absent sub-message gives its default instance, so calls can be chained without a
// presence check; the has_ calls still report it as absent.
TEST(LoginReply, AbsentSubMessagesReadAsDefaults) {
    UserAuthRespInner reply;
    ASSERT_TRUE(reply.ParseFromString(""));
    EXPECT_FALSE(reply.has_transferpolicy());
    EXPECT_EQ(reply.transferpolicy().addr_size(), 0);
    EXPECT_FALSE(reply.configparams().has_lots());
    EXPECT_EQ(reply.authstate(), 0u);
    EXPECT_EQ(ServerAddr().GetTypeName(), "ServerAddr");
    EXPECT_EQ(IpSpeedTestPolicy().GetTypeName(), "IpSpeedTestPolicy");
}

TEST(Confirm, VersionEncodings) {
    struct Case {
        std::optional<std::uint64_t> version;
        std::string wire;
    };
    // The value 300 is 2 * 128 + 44, so it is sent as 44 with the continuation bit (AC) and then
    // 02. The largest value takes ten bytes: nine FF carry 63 bits and the final 01 carries the
    // last one.
    const Case cases[] = {
        {std::nullopt, ""},
        {0, bytes({0x08, 0x00})},
        {300, bytes({0x08, 0xAC, 0x02})},
        {std::numeric_limits<std::uint64_t>::max(),
         bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
    };
    for (const Case& c : cases) {
        ConfirmMsgInner confirm;
        // The first case leaves the field untouched, which keeps "not set" distinct from the zero
        // of the second case.
        if (c.version) confirm.set_version(*c.version);
        expectWire(confirm, c.wire);
    }
}

TEST(SyncReply, EmptyListEncodesNothingAndMessagesKeepOrder) {
    SyncMsgRespInner empty;
    EXPECT_EQ(encode(empty), "");

    SyncMsgRespInner reply;
    // Two entries of field 1 follow each other, with lengths 2 and 4. The second holds 08 08 for
    // version 8 and 68 35 for field 13 with the value 53.
    ASSERT_TRUE(reply.ParseFromString(bytes({0x0A, 0x02, 0x08, 0x07, 0x0A, 0x04, 0x08, 0x08, 0x68, 0x35})));
    ASSERT_EQ(reply.syncmessages_size(), 2);
    EXPECT_EQ(reply.syncmessages(0).version(), 7u);
    EXPECT_FALSE(reply.syncmessages(0).has_zkqevent());
    EXPECT_EQ(reply.syncmessages(1).zkqevent(), 53u);
    EXPECT_EQ(reply.syncmessages(0).GetTypeName(), "InstantMessage");
}

TEST(SyncReply, UnknownFieldOfAStoredMessageSurvivesCopy) {
    const std::string wire = bytes({0x08, 0x01, 0x72, 0x01, 'x'});  // field 14, a newer service's
    InstantMessage stored;
    ASSERT_TRUE(stored.ParseFromString(wire));
    // This goes through the copy constructor, so unknown bytes must survive there as well as in a
    // parse.
    InstantMessage copy(stored);
    EXPECT_EQ(hex(encode(copy)), hex(wire));
}

TEST(SpeedTestOrder, ServerEntriesAndNestedTypeName) {
    IpSpeedTestInner order;
    order.set_policytype(2);
    // The pointer stays valid when the next entry is added, because repeated messages are held by
    // pointer; the type name is read through it further down.
    IpSpeedTestInner::ServerAddr* server = order.add_serveraddr();
    server->set_ip("a");
    server->set_port(1);
    // An entry with only a port takes two bytes, 10 02, and its address stays absent instead of
    // being written as empty text.
    order.add_serveraddr()->set_port(2);
    order.set_remotehost("r");
    expectWire(order,
               bytes({0x08, 0x02, 0x12, 0x05, 0x0A, 0x01, 'a', 0x10, 0x01, 0x12, 0x02, 0x10, 0x02, 0x3A, 0x01, 'r'}));
    // This type is nested, so its name carries the enclosing message; the ServerAddr checked in
    // the login reply is a separate top-level type.
    EXPECT_EQ(server->GetTypeName(), "IpSpeedTestInner.ServerAddr");
    EXPECT_FALSE(order.serveraddr(1).has_ip());
}

TEST(TransferOrder, AllFields) {
    IpTransferInner order;
    order.set_ipaddr("h");
    // The port 8080 is 63 * 128 + 16, so it is sent as 90 (16 with the continuation bit) and 3F
    // (63).
    order.set_ipport(8080);
    order.set_policy(1);
    order.set_type(3);
    expectWire(order, bytes({0x0A, 0x01, 'h', 0x10, 0x90, 0x3F, 0x18, 0x01, 0x20, 0x03}));
}

TEST(CustomerService, RequestsEncodeAsGiven) {
    ZKQDataInner start;
    start.set_osunityaccount("abc");
    start.set_zkqevent(1);
    expectWire(start, bytes({0x08, 0x01, 0x2A, 0x03, 'a', 'b', 'c'}));

    ZKQDataInner finish;
    finish.set_zkqevent(2);
    finish.set_osunityaccount("abc");
    expectWire(finish, bytes({0x08, 0x02, 0x2A, 0x03, 'a', 'b', 'c'}));

    ZKQDataInner text;
    // The body is filled in place inside the message. It comes out as field 6 with six bytes: 08
    // 01 for the type, then 12 02 and the two letters.
    MSGDataInner* body = text.add_msgdata();
    body->set_msgtype(1);
    body->set_msgcontent("hi");
    text.set_osunityaccount("abc");
    text.set_zkqevent(3);
    expectWire(text, bytes({0x08, 0x03, 0x2A, 0x03, 'a', 'b', 'c', 0x32, 0x06, 0x08, 0x01, 0x12, 0x02, 'h', 'i'}));
}

TEST(CustomerService, IncompletePushesFailAsAWhole) {
    // These bytes are all well formed; what fails them is a required field missing at the top
    // level or inside a nested message. In the second case a complete first body does not rescue
    // the push.
    const std::string cases[] = {
        bytes({0x2A, 0x03, 'a', 'b', 'c'}),                                   // no event
        bytes({0x08, 0x03, 0x32, 0x02, 0x08, 0x01, 0x32, 0x02, 0x12, 0x00}),  // 2nd body lacks type
        bytes({0x08, 0x03, 0x3A, 0x02, 0x1A, 0x00}),                          // item without key
        bytes({0x08, 0x03, 0x6A, 0x00}),                                      // agent without id
        bytes({0x08, 0x03, 0x72, 0x00}),                                      // result without code
    };
    for (const std::string& wire : cases) {
        ZKQDataInner push;
        EXPECT_FALSE(push.ParseFromString(wire)) << hex(wire);
    }
}

TEST(CustomerService, CompletePushesDecode) {
    ZKQDataInner withEmptyNotice;
    // An empty field 7 is accepted because its item is optional: the key is required only once the
    // item itself is present, as in the failing case 3A 02 1A 00.
    EXPECT_TRUE(withEmptyNotice.ParseFromString(bytes({0x08, 0x04, 0x3A, 0x00})));
    EXPECT_TRUE(withEmptyNotice.has_userircn());

    ZKQDataInner twoBodies;
    ASSERT_TRUE(twoBodies.ParseFromString(bytes({0x08, 0x35, 0x32, 0x02, 0x08, 0x01, 0x32, 0x02, 0x08, 0x02})));
    ASSERT_EQ(twoBodies.msgdata_size(), 2);
    EXPECT_EQ(twoBodies.msgdata(1).msgtype(), 2u);
}

// The account arrives twice and only "y" is written back, so the output is three bytes shorter
// than the input. The tag 80 01 is 128 = 16 * 8, an unknown field 16, and stays at the end.
TEST(CustomerService, UnknownFieldLargeVersionAndRepeatedScalar) {
    ZKQDataInner push;
    const std::string wire = bytes({0x08, 0x03, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                    0xFF, 0x01, 0x2A, 0x01, 'x',  0x2A, 0x01, 'y',  0x80, 0x01, 0x07});
    ASSERT_TRUE(push.ParseFromString(wire));
    EXPECT_EQ(push.version(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(push.osunityaccount(), "y");
    EXPECT_EQ(hex(encode(push)), hex(bytes({0x08, 0x03, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0x01, 0x2A, 0x01, 'y', 0x80, 0x01, 0x07})));
}
