// The SRTP module: choosing the suite, the keys each suite takes, packets
// both ways, and what happens on every failure.

#include "media/VoeEncrySrtp.h"
#include "media/voice/RtpPacket.h"
#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises VoeEncrySrtp by its return codes, its reported suite and session, the lengths it
// writes and the lines it traces. A base64 key of predictable bytes goes into an enable call with
// six suite numbers, then built packets pass from a sending module to a receiving one holding the
// same key. The fixture starts the library through its own two modules, and the modules that tests
// create locally lean on those starts, since they make no start call before enabling. Modules made
// with the fixture's recorder write to one shared trace list, so tests that depend on fresh lines
// clear it first.
std::string keyOf(std::size_t bytes) {
    std::string key;
    for (std::size_t i = 0; i < bytes; ++i) key.push_back(static_cast<char>(i * 7 + 1));
    return platform::base64Encode(key);
}

class SrtpModuleTest : public ::testing::Test {
protected:
    SrtpModuleTest() {
        sender.KwbSrtpInit(0);
        receiver.KwbSrtpInit(0);
    }
    // Gives back the two starts made by the constructor; the count belongs to the class, so an
    // unmatched start would carry over into the next test.
    ~SrtpModuleTest() override {
        sender.KwbSrtpShutdown(0);
        receiver.KwbSrtpShutdown(0);
    }
    // Joins level and text with one space, so level 4 with "x\n" is stored as "4 x\n". The text is
    // copied into a string because a string_view does not own its characters.
    VoeEncrySrtp::Trace recorder() {
        return [this](int level, std::string_view text) {
            traces.emplace_back(std::to_string(level) + " " + std::string(text));
        };
    }
    // Compares whole lines, so an expected line needs the level in front and the newline at the
    // end.
    bool traced(const std::string& line) const { return std::find(traces.begin(), traces.end(), line) != traces.end(); }

    // Must stay declared before the modules: members are built in order and destroyed in reverse,
    // so the list exists for as long as a module holding the recorder can trace.
    std::vector<std::string> traces;
    VoeEncrySrtp sender{1, recorder()};
    VoeEncrySrtp receiver{2, recorder()};
};

// cipher, key length, auth, auth key length, tag length, level
struct Numbers {
    int cipher, cipherKey, auth, authKey, tag, level;
};

// Builds a packet whose bytes depend only on its arguments. The payload byte at i is i + sequence
// cut to eight bits, so sequence 1 gives 1 to 160; the timestamp advances by the payload's 160
// samples per sequence number.
std::vector<std::uint8_t> rtpPacket(std::uint16_t sequence, std::uint32_t ssrc) {
    RtpHeader header;
    header.payloadType = 0;
    header.sequence = sequence;
    header.timestamp = 160u * sequence;
    header.ssrc = ssrc;
    std::vector<std::uint8_t> payload(160);
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i + sequence);
    return buildRtp(header, payload);
}

}  // namespace

TEST_F(SrtpModuleTest, SuitesAreChosenFromTheNumbersWithTheTagSelectorOfEachDirection) {
    struct Case {
        const char* name;
        Numbers numbers;
        int keyBytes;
        int sendSuite;  // 0: refused
        // Kept apart from sendSuite because the same numbers can give different suites: 1, 16, 3,
        // 1, 0, 3 sends with suite 2, chosen by the auth key length of 1, but receives with suite
        // 1, chosen by the tag length of 0.
        int receiveSuite;
    };
    const std::vector<Case> cases = {
        {"AES-128, 80-bit tag", {1, 16, 3, 0, 0, 3}, 30, 1, 1},
        {"AES-128, 32-bit tag", {1, 16, 3, 1, 1, 3}, 30, 2, 2},
        {"AES-256, 80-bit tag", {2, 32, 3, 0, 0, 3}, 46, 3, 3},
        {"AES-256, 32-bit tag", {2, 32, 3, 1, 1, 3}, 46, 4, 4},
        {"AES-128 without authentication", {1, 16, 0, 0, 0, 1}, 30, 5, 5},
        {"no authentication at level 1 whatever the cipher", {2, 32, 0, 0, 0, 1}, 30, 5, 5},
        {"no authentication and no cipher at level 1", {0, 0, 0, 0, 0, 1}, 30, 5, 5},
        {"no cipher: authentication only", {0, 0, 3, 0, 0, 3}, 30, 6, 6},
        {"no cipher whatever the tag", {0, 0, 3, 1, 1, 3}, 30, 6, 6},
        {"tag selector 2", {1, 16, 3, 2, 2, 3}, 30, 0, 0},
        {"AES-128: the key length selects when sending, the tag length when receiving", {1, 16, 3, 1, 0, 3}, 30, 2, 1},
        {"AES-256: the key length selects both ways", {2, 32, 3, 1, 0, 3}, 46, 4, 4},
        {"a key length of 20 is no selector for sending", {1, 16, 3, 20, 0, 3}, 30, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Numbers& n = c.numbers;
        const std::string key = keyOf(static_cast<std::size_t>(c.keyBytes));
        // New modules for every row, so that a session or suite from the row before cannot satisfy
        // the checks.
        VoeEncrySrtp sending(3, recorder());
        VoeEncrySrtp receiving(4, recorder());
        traces.clear();
        EXPECT_EQ(sending.EnableSRTPSend(0, n.cipher, n.cipherKey, n.auth, n.authKey, n.tag, n.level, key.c_str(), 1234),
                  c.sendSuite == 0 ? -1 : 0);
        EXPECT_EQ(receiving.EnableSRTPReceive(0, n.cipher, n.cipherKey, n.auth, n.authKey, n.tag, n.level, key.c_str()),
                  c.receiveSuite == 0 ? -1 : 0);
        for (auto [module, suite] : {std::pair{&sending, c.sendSuite}, std::pair{&receiving, c.receiveSuite}}) {
            if (suite == 0) {
                EXPECT_TRUE(traced("4 ERROR: NOT SUPPORT!\n"));
                EXPECT_FALSE(module->hasSession());
                // Suite 1 is what a module reports before any enable succeeds, so it must still be
                // there after the refusal.
                EXPECT_EQ(module->suite(), 1) << "a refused enable keeps the suite";
            } else {
                EXPECT_EQ(module->suite(), suite);
            }
        }
    }
}

TEST_F(SrtpModuleTest, KeysMustDecodeToTheSuitesLength) {
    struct Case {
        Numbers numbers;
        // Length before base64 encoding. 30 bytes are a 16-byte master key with a 14-byte salt, 46
        // a 32-byte key with the same salt.
        std::size_t keyBytes;
        bool accepted;
    };
    // The authentication-only suite takes a whole master key and salt too:
    // libsrtp derives its keys from 30 bytes, so an empty key is refused.
    const std::vector<Case> cases = {
        {{1, 16, 3, 0, 0, 3}, 30, true},  {{1, 16, 3, 1, 1, 3}, 30, true}, {{1, 16, 0, 0, 0, 1}, 30, true},
        {{1, 16, 3, 0, 0, 3}, 46, false}, {{2, 32, 3, 0, 0, 3}, 46, true}, {{2, 32, 3, 1, 1, 3}, 46, true},
        {{2, 32, 3, 0, 0, 3}, 30, false}, {{0, 0, 3, 0, 0, 3}, 30, true},  {{0, 0, 3, 0, 0, 3}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyBytes);
        VoeEncrySrtp module(3, recorder());
        traces.clear();
        const Numbers& n = c.numbers;
        EXPECT_EQ(module.EnableSRTPSend(0, n.cipher, n.cipherKey, n.auth, n.authKey, n.tag, n.level,
                                        keyOf(c.keyBytes).c_str(), 99),
                  c.accepted ? 0 : -1);
        EXPECT_EQ(module.hasSession(), c.accepted) << "a refused key releases the session";
    }
    // The list is cleared for each row, so this sees the last row alone; the row with the empty
    // key has to stay at the end.
    EXPECT_TRUE(traced("4 Key size (0) doesn't match the selected srtp profile (required 30)\n"));
}

TEST_F(SrtpModuleTest, KeyTextSkipsCharactersOutsideTheAlphabetAndStopsAtThePadding) {
    std::string key = keyOf(30);  // 40 characters, no padding
    key.insert(10, " \n");
    // The letters after the padding belong to the alphabet. If decoding went on past the "=", 47
    // characters would give 35 bytes instead of 30 and the key would be refused.
    key += "=ignored";
    EXPECT_EQ(sender.EnableSRTPSend(0, 1, 16, 3, 0, 0, 3, key.c_str(), 5), 0);
}

TEST_F(SrtpModuleTest, TheKeyIsNeverTraced) {
    const std::string key = keyOf(30);
    sender.EnableSRTPSend(0, 1, 16, 3, 0, 0, 3, key.c_str(), 5);
    for (const std::string& line : traces) EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(SrtpModuleTest, EachSuiteCarriesRtpAndRtcpBothWays) {
    const std::vector<std::pair<Numbers, std::size_t>> suites = {
        {{1, 16, 3, 0, 0, 3}, 30}, {{1, 16, 3, 1, 1, 3}, 30}, {{2, 32, 3, 0, 0, 3}, 46},
        {{2, 32, 3, 1, 1, 3}, 46}, {{1, 16, 0, 0, 0, 1}, 30},  {{0, 0, 3, 0, 0, 3}, 30},
    };
    for (const auto& [n, bytes] : suites) {
        VoeEncrySrtp a(1, recorder());
        VoeEncrySrtp b(2, recorder());
        const std::string key = keyOf(bytes);
        // The SSRC given here, 777, is the one the RTP packet and the RTCP report below carry.
        ASSERT_EQ(a.EnableSRTPSend(0, n.cipher, n.cipherKey, n.auth, n.authKey, n.tag, n.level, key.c_str(), 777), 0);
        ASSERT_EQ(b.EnableSRTPReceive(0, n.cipher, n.cipherKey, n.auth, n.authKey, n.tag, n.level, key.c_str()), 0);
        SCOPED_TRACE(a.suite());
        const auto clear = rtpPacket(1, 777);
        std::vector<std::uint8_t> protectedPacket(clear.size() + kSrtpMaxOverhead);
        int protectedLength = 0;
        a.encrypt(0, clear.data(), protectedPacket.data(), static_cast<int>(clear.size()), protectedPacket.size(),
                  &protectedLength);
        // Equal length is allowed, because the suite without authentication adds no tag to an RTP
        // packet.
        ASSERT_GT(protectedLength, static_cast<int>(clear.size()) - 1);
        // The authentication-only suite leaves the payload readable, so it is left out. The
        // comparison begins at byte 12 because SRTP does not encrypt the RTP header.
        if (n.cipher != 0) {
            EXPECT_NE(std::vector<std::uint8_t>(protectedPacket.begin() + 12, protectedPacket.begin() + 40),
                      std::vector<std::uint8_t>(clear.begin() + 12, clear.begin() + 40));
        }
        std::vector<std::uint8_t> back(protectedPacket.size());
        int backLength = 0;
        b.decrypt(0, protectedPacket.data(), back.data(), protectedLength, back.size(), &backLength);
        ASSERT_EQ(backLength, static_cast<int>(clear.size()));
        // The buffer was sized for the protected packet; it is cut to the length reported, as
        // vectors of different sizes never compare equal.
        back.resize(static_cast<std::size_t>(backLength));
        EXPECT_EQ(back, clear);

        // The length field of 1 counts 32-bit words less one, hence 8 bytes, and the last two
        // bytes give 3 * 256 + 9 = 777.
        const std::vector<std::uint8_t> report = {0x80, 201, 0, 1, 0, 0, 3, 9};  // a receiver report from SSRC 777
        std::vector<std::uint8_t> sealed(report.size() + kSrtpMaxOverhead);
        int sealedLength = 0;
        a.encrypt_rtcp(0, report.data(), sealed.data(), static_cast<int>(report.size()), sealed.size(), &sealedLength);
        // Strictly longer for every suite, unlike RTP: SRTCP appends its index word even where
        // there is no tag.
        ASSERT_GT(sealedLength, static_cast<int>(report.size()));
        std::vector<std::uint8_t> opened(sealed.size());
        int openedLength = 0;
        b.decrypt_rtcp(0, sealed.data(), opened.data(), sealedLength, opened.size(), &openedLength);
        EXPECT_EQ(openedLength, static_cast<int>(report.size()));
    }
}

TEST_F(SrtpModuleTest, EveryFailedPacketGivesLengthZero) {
    const std::string key = keyOf(30);
    const auto clear = rtpPacket(3, 42);
    std::vector<std::uint8_t> out(clear.size() + kSrtpMaxOverhead);
    // Set to 99 so that a zero afterwards must have been written by the call.
    int length = 99;
    sender.encrypt(0, clear.data(), out.data(), static_cast<int>(clear.size()), out.size(), &length);
    EXPECT_EQ(length, 0) << "no session yet";

    ASSERT_EQ(sender.EnableSRTPSend(0, 1, 16, 3, 0, 0, 3, key.c_str(), 42), 0);
    ASSERT_EQ(receiver.EnableSRTPReceive(0, 1, 16, 3, 0, 0, 3, key.c_str()), 0);
    length = 99;
    // The buffer itself is large enough; only the stated capacity is short. It leaves 4 bytes,
    // while the 80-bit tag needs 10.
    sender.encrypt(0, clear.data(), out.data(), static_cast<int>(clear.size()), clear.size() + 4, &length);
    EXPECT_EQ(length, 0) << "too little room for the tag";

    length = 99;
    // Three bytes cannot hold even the fixed RTCP header.
    sender.encrypt_rtcp(0, clear.data(), out.data(), 3, out.size(), &length);
    EXPECT_EQ(length, 0) << "a failed RTCP packet is dropped, not sent in clear";

    // Sends the same sequence number as the refused attempt, which therefore must not have used it
    // up.
    sender.encrypt(0, clear.data(), out.data(), static_cast<int>(clear.size()), out.size(), &length);
    ASSERT_GT(length, 0);
    // Byte 20 lies in the payload, past the 12-byte header, and the tag covers it; status 7 in the
    // trace is libsrtp's authentication failure.
    out[20] ^= 0xFF;  // spoil it
    std::vector<std::uint8_t> back(out.size());
    int backLength = 99;
    receiver.decrypt(0, out.data(), back.data(), length, back.size(), &backLength);
    EXPECT_EQ(backLength, 0);
    EXPECT_TRUE(traced("4 VoeEncrySrtp->decrypt srtp_unprotect() failed (7)\n"));

    auto versionOne = clear;
    // The version is the top two bits of the first byte: 0x40 >> 6 is 1, where a valid packet has
    // 2.
    versionOne[0] = 0x40;
    backLength = 99;
    receiver.decrypt(0, versionOne.data(), back.data(), static_cast<int>(versionOne.size()), back.size(), &backLength);
    EXPECT_EQ(backLength, 0);
    EXPECT_TRUE(traced("4 rtp->version!=2, rtp->version = 1\n"));

    backLength = 99;
    // One byte less than the fixed RTP header.
    receiver.decrypt(0, versionOne.data(), back.data(), 11, back.size(), &backLength);
    EXPECT_EQ(backLength, 0) << "11 bytes are no packet libsrtp takes";
}

TEST_F(SrtpModuleTest, StartsAreCountedAndNeverGoBelowZero) {
    // The count is shared by all modules, the fixture's included, so the checks are relative to
    // it.
    const int before = VoeEncrySrtp::libraryStartCount();
    EXPECT_EQ(sender.KwbSrtpInit(0), 0);
    EXPECT_EQ(VoeEncrySrtp::libraryStartCount(), before + 1);
    EXPECT_EQ(sender.KwbSrtpShutdown(0), 0);
    EXPECT_EQ(VoeEncrySrtp::libraryStartCount(), before);

    VoeEncrySrtp alone(9, recorder());
    while (VoeEncrySrtp::libraryStartCount() > 0) alone.KwbSrtpShutdown(0);
    // One shutdown more than there were starts still answers 0 and leaves the count at zero.
    EXPECT_EQ(alone.KwbSrtpShutdown(0), 0);
    EXPECT_EQ(VoeEncrySrtp::libraryStartCount(), 0);
    // Puts back the starts taken away above, so that the fixture's destructor has its own two to
    // release.
    for (int i = 0; i < before; ++i) alone.KwbSrtpInit(0);
    EXPECT_EQ(VoeEncrySrtp::libraryStartCount(), before);
}

TEST_F(SrtpModuleTest, DisablingChangesNothingAndTheOtherOperationsOnlyAnswer) {
    const std::string key = keyOf(30);
    ASSERT_EQ(sender.EnableSRTPSend(0, 1, 16, 3, 0, 0, 3, key.c_str(), 42), 0);
    EXPECT_EQ(sender.DisableSRTPSend(0), 0);
    // Answers 0 although receiving was never enabled on this module.
    EXPECT_EQ(sender.DisableSRTPReceive(0), 0);
    EXPECT_TRUE(sender.hasSession());
    EXPECT_EQ(sender.RegisterExternalEncryption(0, receiver), 0);
    EXPECT_EQ(sender.DeRegisterExternalEncryption(0), 0);
    EXPECT_EQ(sender.Release(), 0);
    EXPECT_EQ(sender.ChangeUniqueId(8), 0);
    EXPECT_EQ(sender.TimeUntilNextProcess(), 0);
    EXPECT_EQ(sender.Process(), 0);
    EXPECT_EQ(sender.moduleId(), 1) << "the module keeps the id it was made with";
    EXPECT_TRUE(traced("2048 VoeEncrySrtp::DisableSRTPReceive\n"));
    // Left by the enable at the top of the test; the list is not cleared in between.
    EXPECT_TRUE(traced("2048 kwb_init_srtp_policy AES_128_SHA1_80/default\n"));
    EXPECT_TRUE(traced("2048 _suite = AES_128_SHA1_80\n"));
}
