/*
 * Encrypts and decrypts the RTP and RTCP packets of one voice channel in a libsrtp session. Both
 * enable calls go through enable(), which picks a suite from the caller's numbers, makes the
 * session if there is none and leaves the key and the stream to addStream(). The four packet
 * methods meet in transform(), which reports a dropped packet as an output length of 0. The
 * module's mutex guards its session and suite, while a process-wide mutex guards the count of
 * library starts. KwbSrtpInit() must have succeeded before a session is created, as libsrtp needs
 * srtp_init() first.
 */
#include "media/VoeEncrySrtp.h"

#include <srtp2/srtp.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// libsrtp is started and stopped for the whole process, so the modules share one count. The mutex
// stays held through srtp_init(), so a second caller waits until the library is ready.
platform::Mutex g_libraryMutex;
int g_libraryStarts GUARDED_BY(g_libraryMutex) = 0;

// Master key and salt bytes that each suite needs; libsrtp reads 30 for the
// authentication-only suite as well.
int keyBytes(int suite) { return suite == 3 || suite == 4 ? 46 : 30; }

const char* suiteName(int suite) {
    switch (suite) {
    case 2: return "AES_128_SHA1_32";
    case 3: return "AES_256_SHA1_80";
    case 4: return "AES_256_SHA1_32";
    case 5: return "AES_128_NO_AUTH";
    case 6: return "NO_CIPHER_SHA1_80";
    default: return "AES_128_SHA1_80";
    }
}

void setPolicy(srtp_crypto_policy_t& policy, int suite) {
    switch (suite) {
    case 2: srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy); break;
    case 3: srtp_crypto_policy_set_aes_cm_256_hmac_sha1_80(&policy); break;
    case 4: srtp_crypto_policy_set_aes_cm_256_hmac_sha1_32(&policy); break;
    case 5: srtp_crypto_policy_set_aes_cm_128_null_auth(&policy); break;
    case 6: srtp_crypto_policy_set_null_cipher_hmac_sha1_80(&policy); break;
    default: srtp_crypto_policy_set_rtp_default(&policy); break;
    }
}

// Base64 as keys are written: characters outside the alphabet are skipped
// and decoding stops at the padding.
std::vector<std::uint8_t> decodeKeyText(const char* text) {
    // Each character adds 6 bits, and a byte is taken from the top whenever 8 or more are waiting.
    // For "TWFu" the values are 19, 22, 5 and 46: after W 12 bits give 77 with 4 left, after F 10
    // bits give 97 with 2 left, after u 8 bits give 110. Bits left over at the end are dropped.
    std::vector<std::uint8_t> bytes;
    if (!text) return bytes;
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (const char* p = text; *p && *p != '='; ++p) {
        const char c = *p;
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        if (c >= '0' && c <= '9') value = c - '0' + 52;
        if (c == '+') value = 62;
        if (c == '/') value = 63;
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
        }
    }
    return bytes;
}

}  // namespace

VoeEncrySrtp::VoeEncrySrtp(int moduleId, Trace trace) : moduleId_(moduleId), trace_(std::move(trace)) {}

VoeEncrySrtp::~VoeEncrySrtp() {
    platform::MutexLock lock(mutex_);
    releaseSession();
}

int VoeEncrySrtp::ChangeUniqueId(int) { return 0; }
int VoeEncrySrtp::TimeUntilNextProcess() { return 0; }
int VoeEncrySrtp::Process() { return 0; }
int VoeEncrySrtp::Release() { return 0; }

int VoeEncrySrtp::RegisterExternalEncryption(int, Encryption&) {
    writeTrace(trace_, kTraceDebug, "VoeEncrySrtp::RegisterExternalEncryption\n");
    return 0;
}

int VoeEncrySrtp::DeRegisterExternalEncryption(int) {
    writeTrace(trace_, kTraceDebug, "VoeEncrySrtp::DeRegisterExternalEncryption\n");
    return 0;
}

int VoeEncrySrtp::DisableSRTPSend(int) { return 0; }

int VoeEncrySrtp::DisableSRTPReceive(int) {
    writeTrace(trace_, kTraceDebug, "VoeEncrySrtp::DisableSRTPReceive\n");
    return 0;
}

int VoeEncrySrtp::suite() const {
    platform::MutexLock lock(mutex_);
    return suite_;
}

bool VoeEncrySrtp::hasSession() const {
    platform::MutexLock lock(mutex_);
    return session_ != nullptr;
}

// Suites 1 to 4 need authType 3 and level 3. cipherType sets the base, 1 or 3, and tagSelector
// adds 1 for the shorter tag: cipherType 2 with selector 1 gives 3 + 1 = 4, AES-256 with a 32-bit
// tag.
int VoeEncrySrtp::selectSuite(int cipherType, int authType, int tagSelector, int level) {
    if (authType == 3 && level == 3 && (cipherType == 1 || cipherType == 2) && (tagSelector == 0 || tagSelector == 1))
        return (cipherType == 1 ? 1 : 3) + tagSelector;
    // Tested before cipherType, so cipherType 0 with authType 0 and level 1 gives 5 and not 6.
    if (level == 1 && authType == 0) return 5;
    if (cipherType == 0) return 6;
    return 0;
}

int VoeEncrySrtp::EnableSRTPSend(int, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                                 int authTagLength, int level, const char* key, std::uint32_t ssrc) {
    return enable(Direction::Send, cipherType, cipherKeyLength, authType, authKeyLength, authTagLength, authKeyLength,
                  level, key, ssrc);
}

int VoeEncrySrtp::EnableSRTPReceive(int, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                                    int authTagLength, int level, const char* key) {
    // The argument that chooses between the 80-bit and the 32-bit tag depends on the cipher type
    // here. For suites 1 to 4 it must hold 0 or 1.
    const int tagSelector = cipherType == 2 ? authKeyLength : authTagLength;
    return enable(Direction::Receive, cipherType, cipherKeyLength, authType, authKeyLength, authTagLength, tagSelector,
                  level, key, 0);
}

int VoeEncrySrtp::enable(Direction direction, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                         int authTagLength, int tagSelector, int level, const char* key, std::uint32_t ssrc) {
    const bool send = direction == Direction::Send;
    if (send) {
        writeTrace(trace_, kTraceDebug,
                   "EnableSRTPSend cipherType=%d cipherKeyLength=%d authType=%d authKeyLength=%d authTagLength=%d "
                   "level=%d ssrc=%u\n",
                   cipherType, cipherKeyLength, authType, authKeyLength, authTagLength, level, ssrc);
    } else {
        writeTrace(trace_, kTraceDebug,
                   "EnableSRTPReceive cipherType=%d cipherKeyLength=%d authType=%d authKeyLength=%d authTagLength=%d "
                   "level=%d\n",
                   cipherType, cipherKeyLength, authType, authKeyLength, authTagLength, level);
    }
    const int suite = selectSuite(cipherType, authType, tagSelector, level);
    // Refused before anything is changed: a session already running and its suite stay as they
    // were.
    if (suite == 0) {
        writeTrace(trace_, kTraceError, "ERROR: NOT SUPPORT!\n");
        return -1;
    }
    if (suite != 4) {
        const bool receivePrefix = !send && suite != 3;
        writeTrace(trace_, kTraceDebug, "%s_suite = %s\n", receivePrefix ? "EnableSRTPReceive " : "", suiteName(suite));
    }
    platform::MutexLock lock(mutex_);
    // Stored before the steps that can fail, so after a failed call suite() still names the suite
    // last asked for.
    suite_ = suite;
    if (!session_) {
        const srtp_err_status_t status = srtp_create(&session_, nullptr);
        if (status != srtp_err_status_ok) {
            // hasSession(), transform() and releaseSession() go by this pointer, so it must be
            // null after a failure.
            session_ = nullptr;
            writeTrace(trace_, kTraceError, "Failed to create srtp session (%d)\n", static_cast<int>(status));
            return -1;
        }
    }
    // A failure also takes away a stream that the other direction had added earlier, so both must
    // then be switched on again.
    if (addStream(direction, suite, key, ssrc) != 0) {
        releaseSession();
        return -1;
    }
    return 0;
}

int VoeEncrySrtp::addStream(Direction direction, int suite, const char* key, std::uint32_t ssrc) {
    srtp_policy_t policy;
    std::memset(&policy, 0, sizeof policy);
    if (direction == Direction::Send) {
        policy.ssrc.type = ssrc_specific;
        policy.ssrc.value = ssrc;
        // A packet asked for again (negative acknowledgement) goes out again unchanged.
        policy.allow_repeat_tx = 1;
    } else {
        // The sender's SSRC is not known in advance, so this stream serves as the pattern for
        // whichever SSRC arrives.
        policy.ssrc.type = ssrc_any_inbound;
    }
    setPolicy(policy.rtp, suite);
    setPolicy(policy.rtcp, suite);
    writeTrace(trace_, kTraceDebug, "kwb_init_srtp_policy %s%s\n", suiteName(suite), suite == 1 ? "/default" : "");
    std::vector<std::uint8_t> master = decodeKeyText(key);
    // 30 is a 16-byte key and a 14-byte salt, 46 a 32-byte key and the same salt. In base64 that
    // is 40 characters, or 62 and two of padding. libsrtp gets a bare pointer without a length, so
    // a shorter key let through here would be read past its end.
    const int required = keyBytes(suite);
    if (static_cast<int>(master.size()) != required) {
        writeTrace(trace_, kTraceError, "Key size (%d) doesn't match the selected srtp profile (required %d)\n",
                   static_cast<int>(master.size()), required);
        return -1;
    }
    policy.key = master.data();
    // Replay window for RTP: with 1000 as the newest packet index, 873 can still be accepted and
    // 872 is too old.
    policy.window_size = 128;
    const srtp_err_status_t status = srtp_add_stream(session_, &policy);
    std::fill(master.begin(), master.end(), 0);
    if (status != srtp_err_status_ok) {
        writeTrace(trace_, kTraceDebug, "Failed to add incoming stream to srtp session (%d)\n",
                   static_cast<int>(status));
        return -1;
    }
    return 0;
}

// Nulling the pointer lets a repeated call pass without effect and makes the next enable() create
// a new session.
void VoeEncrySrtp::releaseSession() {
    if (session_) srtp_dealloc(session_);
    session_ = nullptr;
}

int VoeEncrySrtp::libraryStartCount() {
    platform::MutexLock lock(g_libraryMutex);
    return g_libraryStarts;
}

int VoeEncrySrtp::KwbSrtpInit(int) {
    writeTrace(trace_, kTraceDebug, "srtp init\n");
    platform::MutexLock lock(g_libraryMutex);
    // After two starts, the first KwbSrtpShutdown() lowers the count from 2 to 1 and the second
    // stops the library.
    if (g_libraryStarts != 0) {
        ++g_libraryStarts;
        return 0;
    }
    writeTrace(trace_, kTraceDebug, "srtp init not init\n");
    const srtp_err_status_t status = srtp_init();
    if (status != srtp_err_status_ok) {
        writeTrace(trace_, kTraceError, "Couldn't initialize SRTP library.");
        // The count stays 0 after a failed start, so the next call tries srtp_init() again.
        // libsrtp takes a plain function pointer, so this lambda cannot capture anything.
        srtp_install_log_handler(
            [](srtp_log_level_t, const char* message, void*) {
                std::fputs(message, stdout);
                std::fputc('\n', stdout);
            },
            nullptr);
        return static_cast<int>(status);
    }
    g_libraryStarts = 1;
    return 0;
}

int VoeEncrySrtp::KwbSrtpShutdown(int) {
    platform::MutexLock lock(g_libraryMutex);
    if (g_libraryStarts == 0) return 0;
    if (--g_libraryStarts != 0) return 0;
    return static_cast<int>(srtp_shutdown());
}

// Runs one packet through the session. The caller learns of success from *outLength alone: bad
// arguments, a missing session and a libsrtp failure all leave it 0, and out may by then have been
// written to.
void VoeEncrySrtp::transform(Operation operation, const std::uint8_t* in, std::uint8_t* out, int inLength,
                             std::size_t outRoom, int* outLength) {
    if (!outLength) return;
    *outLength = 0;
    const bool protecting = operation == Operation::Protect || operation == Operation::ProtectRtcp;
    // Protecting makes a packet longer, so out needs spare room: 172 bytes of RTP become 182 with
    // an 80-bit tag. A negative inLength turns into a huge number here, but the next line refuses
    // it.
    const std::size_t needed = static_cast<std::size_t>(inLength) + (protecting ? kSrtpMaxOverhead : 0);
    if (!in || !out || inLength <= 0 || outRoom < needed) return;
    // Held through the libsrtp call, because two threads must not use one session at once; sending
    // and receiving take turns.
    platform::MutexLock lock(mutex_);
    if (!session_) return;
    // libsrtp works in place, so the packet is copied first and the input stays untouched. The two
    // buffers must not overlap.
    std::memcpy(out, in, static_cast<std::size_t>(inLength));
    int length = inLength;
    srtp_err_status_t status = srtp_err_status_fail;
    switch (operation) {
    case Operation::Protect: status = srtp_protect(session_, out, &length); break;
    case Operation::Unprotect: status = srtp_unprotect(session_, out, &length); break;
    case Operation::ProtectRtcp: status = srtp_protect_rtcp(session_, out, &length); break;
    case Operation::UnprotectRtcp: status = srtp_unprotect_rtcp(session_, out, &length); break;
    }
    const int code = static_cast<int>(status);
    switch (operation) {
    case Operation::Protect:
        if (status != srtp_err_status_ok)
            writeTrace(trace_, kTraceDebug, "VoeEncrySrtp->encrypt srtp_protect() failed (%d)\n", code);
        break;
    case Operation::Unprotect:
        if (status == srtp_err_status_ok) {
            writeTrace(trace_, kTraceDebug, "VoeEncrySrtp->decrypt   srtp_unprotect() err_status_ok\n");
        } else {
            writeTrace(trace_, kTraceError, "VoeEncrySrtp->decrypt srtp_unprotect() failed (%d)\n", code);
        }
        break;
    case Operation::ProtectRtcp:
        if (status == srtp_err_status_ok) {
            writeTrace(trace_, kTraceDebug, "VoeEncrySrtp->encrypt_rtcp srtp_protect_rtcp() err_status_ok\n");
        } else {
            writeTrace(trace_, kTraceError, "VoeEncrySrtp->encrypt_rtcp srtp_protect_rtcp() failed (%d)\n", code);
        }
        break;
    case Operation::UnprotectRtcp:
        if (status == srtp_err_status_ok) {
            writeTrace(trace_, kTraceDebug, "VoeEncrySrtp->encrypt_rtcp srtp_unprotect_rtcp() err_status_ok\n");
        } else {
            writeTrace(trace_, kTraceDebug, "VoeEncrySrtp->decrypt_rtcp srtp_unprotect_rtcp() failed (%d)\n", code);
        }
        break;
    }
    if (status == srtp_err_status_ok && length > 0 && static_cast<std::size_t>(length) <= outRoom) *outLength = length;
}

void VoeEncrySrtp::encrypt(int, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                           int* outLength) {
    transform(Operation::Protect, in, out, inLength, outRoom, outLength);
}

void VoeEncrySrtp::decrypt(int, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                           int* outLength) {
    // The version check can return before transform() clears the length, so it is cleared here as
    // well.
    if (outLength) *outLength = 0;
    // The version is the top two bits of the first byte: 0x80 >> 6 is 2. A packet shorter than the
    // 12-byte RTP header skips this check and goes on to transform().
    if (in && inLength >= 12 && (in[0] >> 6) != 2) {
        writeTrace(trace_, kTraceError, "rtp->version!=2, rtp->version = %d\n", in[0] >> 6);
        return;
    }
    transform(Operation::Unprotect, in, out, inLength, outRoom, outLength);
}

void VoeEncrySrtp::encrypt_rtcp(int, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                                int* outLength) {
    // SRTCP adds a 4-byte index word besides the tag, so with an 80-bit tag a packet grows by 14
    // bytes, not 10.
    transform(Operation::ProtectRtcp, in, out, inLength, outRoom, outLength);
}

void VoeEncrySrtp::decrypt_rtcp(int, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                                int* outLength) {
    transform(Operation::UnprotectRtcp, in, out, inLength, outRoom, outLength);
}
