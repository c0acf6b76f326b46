// Rules every schema follows: presence, kept unknown fields, required fields,
// merging and type names.
#include "tests/wire/WireBytes.h"

#include "CreateGroup.pb.h"
#include "GetGroupMembersResp.pb.h"
#include "MsgLite.pb.h"
#include "PersonInfo.pb.h"
#include "PushMsg.pb.h"
#include "PushMsgNotify.pb.h"
#include "SendMsg.pb.h"
#include "SipMessageCmdData.pb.h"
#include "SyncMsgResp.pb.h"
#include "UserAuthResp.pb.h"
#include "ZKQEventData.pb.h"

#include "wire/WireEncoding.h"

#include <gtest/gtest.h>

// Presence is tracked apart from the value, so a field explicitly set to zero or to empty text is
// still written, while an untouched one costs no bytes.
TEST(Presence, UnsetFieldIsNotWrittenAndZeroIs) {
    PushMsgNotifyInner unset;
    EXPECT_EQ(encode(unset), "");
    PushMsgNotifyInner parsed;
    ASSERT_TRUE(parsed.ParseFromString(""));
    EXPECT_EQ(parsed.version(), 0u);

    // Tag 08 is field 1 with wire type 0, a varint (1 * 8 + 0); the value 0 follows as its own
    // byte.
    PushMsgNotifyInner zero;
    zero.set_version(0);
    EXPECT_EQ(hex(encode(zero)), "08 00");

    // Tag 22 is field 4 with wire type 2 (4 * 8 + 2 = 0x22); the length 0 follows and no text.
    CreateGroupInner emptyText;
    emptyText.set_province("");
    EXPECT_EQ(hex(encode(emptyText)), "22 00");

    MsgLiteInner envelope;
    envelope.set_protoerrorcode(0);
    // Clearing takes away the presence that setting zero had given, so nothing is left to write.
    envelope.clear_protoerrorcode();
    EXPECT_EQ(encode(envelope), "");
}

TEST(Presence, RepeatedScalarFieldKeepsTheLastValue) {
    PushMsgInner push;
    // Tag 10 is field 2 as a varint, sent first as 2 and then as 4; the later value replaces the
    // earlier one.
    ASSERT_TRUE(push.ParseFromString(bytes({0x10, 0x02, 0x10, 0x04})));
    EXPECT_EQ(push.msgtype(), 4u);
}

// Each message keeps a field it does not know and writes it back after its
// own fields, also through a copy.
template <typename Message>
void expectUnknownFieldKept(const std::string& known, const std::string& unknown) {
    Message message;
    // The unknown bytes go in first, so the comparison holds only if the message writes its own
    // fields ahead of them. The known bytes must include any required field, or parsing fails.
    ASSERT_TRUE(message.ParseFromString(unknown + known)) << message.GetTypeName();
    EXPECT_EQ(hex(encode(message)), hex(known + unknown)) << message.GetTypeName();
    Message copy;
    copy.CopyFrom(message);
    EXPECT_EQ(hex(encode(copy)), hex(known + unknown)) << message.GetTypeName();
}

TEST(UnknownFields, SurviveParseAndReserialisation) {
    expectUnknownFieldKept<MsgLiteInner>(bytes({0x08, 0x13}), bytes({0x48, 0x01}));       // field 9
    expectUnknownFieldKept<PushMsgInner>(bytes({0x08, 0x05}), bytes({0x72, 0x01, 'x'}));  // field 14
    expectUnknownFieldKept<GroupMemberInner>(bytes({0x0A, 0x01, 'a'}), bytes({0x30, 0x07}));
    // This tag takes two bytes: 88 01 is 8 + 1 * 128 = 136 = 17 * 8, so field 17 as a varint.
    expectUnknownFieldKept<SipMessageCmdDataInner>(bytes({0x08, 0x01}), bytes({0x88, 0x01, 0x02}));
    // A known number with another wire type is kept as unknown, too.
    expectUnknownFieldKept<SendMsgInner>(bytes({0x2A, 0x01, 'r'}), bytes({0x0D, 1, 2, 3, 4}));
}

TEST(UnknownFields, MergeAppendsThem) {
    PushMsgInner target;
    ASSERT_TRUE(target.ParseFromString(bytes({0x08, 0x01, 0x70, 0x01})));
    PushMsgInner source;
    ASSERT_TRUE(source.ParseFromString(bytes({0x10, 0x02, 0x78, 0x02})));
    // Tags 70 and 78 are fields 14 and 15, unknown here. Known fields of both sides come out
    // first, then the target's unknown bytes, then the source's.
    target.MergeFrom(source);
    EXPECT_EQ(hex(encode(target)), "08 01 10 02 70 01 78 02");
}

TEST(Merge, SubMessagesMergeAndRepeatedEntriesAppend) {
    UserAuthRespInner target;
    target.mutable_transferpolicy()->add_addr()->set_ip("a");
    target.mutable_transferpolicy()->set_type(1);
    UserAuthRespInner source;
    // The source leaves type unset, so the merge keeps the target's 1, and its address lands
    // behind the target's at index 1.
    source.mutable_transferpolicy()->add_addr()->set_ip("b");
    target.MergeFrom(source);
    ASSERT_EQ(target.transferpolicy().addr_size(), 2);
    EXPECT_EQ(target.transferpolicy().addr(1).ip(), "b");
    EXPECT_EQ(target.transferpolicy().type(), 1u);
}

TEST(RequiredFields, MissingOnesRefuseToSerialise) {
    ZKQDataInner noEvent;
    noEvent.set_osunityaccount("abc");
    EXPECT_FALSE(noEvent.IsInitialized());
    EXPECT_FALSE(wire::encodeComplete(noEvent));

    // The check reaches into repeated entries: one body without its type holds back the whole
    // message until that same entry is completed in place.
    ZKQDataInner bodyWithoutType;
    bodyWithoutType.set_zkqevent(3);
    bodyWithoutType.add_msgdata()->set_msgcontent("hi");
    EXPECT_FALSE(wire::encodeComplete(bodyWithoutType));
    bodyWithoutType.mutable_msgdata(0)->set_msgtype(1);
    EXPECT_TRUE(wire::encodeComplete(bodyWithoutType));

    ZKQDataInner noticeItemWithoutKey;
    noticeItemWithoutKey.set_zkqevent(3);
    // Each mutable_ call makes its sub-message present, so the required key two levels down now
    // counts.
    noticeItemWithoutKey.mutable_userircn()->mutable_selectitems()->set_value("v");
    EXPECT_FALSE(wire::encodeComplete(noticeItemWithoutKey));

    SipMessageCmdDataInner notice;
    EXPECT_FALSE(wire::encodeComplete(notice));
    // Zero satisfies a required field, because presence is checked and not the value.
    notice.set_var(0);
    EXPECT_EQ(hex(*wire::encodeComplete(notice)), "08 00");
}

TEST(RequiredFields, NoneInOptionalOnlyMessages) {
    // A complete message without fields gives an empty string inside a filled optional, which
    // differs from the empty optional of a refusal.
    EXPECT_EQ(wire::encodeComplete(PushMsgInner()), std::optional<std::string>(""));
    EXPECT_TRUE(UserIRCNInner().IsInitialized());
}

// GetTypeName() returns the full name, so a package added to a schema would show up here as a
// prefix.
TEST(TypeNames, AreTheBareMessageNames) {
    EXPECT_EQ(SendMsgInner().GetTypeName(), "SendMsgInner");
    EXPECT_EQ(PersonInfoInner().GetTypeName(), "PersonInfoInner");
    EXPECT_EQ(InstantMessage().GetTypeName(), "InstantMessage");
    EXPECT_EQ(MSGDataInner().GetTypeName(), "MSGDataInner");
    EXPECT_EQ(GroupMemberInner().GetTypeName(), "GroupMemberInner");
}
