#pragma once
// The SRTP module of a voice channel, over libsrtp. The first successful
// switch-on creates the channel's session and adds the stream of that
// direction; a failed one releases the whole session; deleting the module
// releases it too. Until a direction is on, its packets are not its business
// (a packet handed over without a session is dropped). Thread-safe.

#include "media/EngineTrace.h"
#include "media/SrtpModule.h"
#include "platform/foundation/ThreadAnnotations.h"

#include <functional>
#include <string_view>

struct srtp_ctx_t_;

class VoeEncrySrtp : public SrtpModule {
public:
    // Trace levels: 4 error, 2048 debug.
    using Trace = EngineTrace;
    static constexpr int kTraceError = 4;
    static constexpr int kTraceDebug = 2048;

    VoeEncrySrtp(int moduleId, Trace trace);
    ~VoeEncrySrtp() override;

    int ChangeUniqueId(int moduleId) override;
    int TimeUntilNextProcess() override;
    int Process() override;
    int Release() override;
    int RegisterExternalEncryption(int channel, Encryption& transform) override;
    int DeRegisterExternalEncryption(int channel) override;
    int EnableSRTPSend(int channel, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                       int authTagLength, int level, const char* key, std::uint32_t ssrc) override;
    int DisableSRTPSend(int channel) override;
    int EnableSRTPReceive(int channel, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                          int authTagLength, int level, const char* key) override;
    int DisableSRTPReceive(int channel) override;
    int KwbSrtpInit(int channel) override;
    int KwbSrtpShutdown(int channel) override;

    void encrypt(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                 int* outLength) override;
    void decrypt(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                 int* outLength) override;
    void encrypt_rtcp(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                      int* outLength) override;
    void decrypt_rtcp(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                      int* outLength) override;

    int moduleId() const { return moduleId_; }
    int suite() const;
    bool hasSession() const;
    // How many times the SRTP library was started and not yet stopped.
    static int libraryStartCount();

private:
    enum class Direction { Send, Receive };
    // The suite for these numbers (1 to 6), or 0 when none fits.
    static int selectSuite(int cipherType, int authType, int tagSelector, int level);
    int enable(Direction direction, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
               int authTagLength, int tagSelector, int level, const char* key, std::uint32_t ssrc);
    int addStream(Direction direction, int suite, const char* key, std::uint32_t ssrc) REQUIRES(mutex_);
    void releaseSession() REQUIRES(mutex_);
    enum class Operation { Protect, Unprotect, ProtectRtcp, UnprotectRtcp };
    void transform(Operation operation, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                   int* outLength);

    const int moduleId_;
    const Trace trace_;
    mutable platform::Mutex mutex_;
    srtp_ctx_t_* session_ GUARDED_BY(mutex_) = nullptr;
    int suite_ GUARDED_BY(mutex_) = 1;
};
