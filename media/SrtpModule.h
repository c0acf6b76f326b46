#pragma once
// SRTP for a voice channel: the packet transform the channel hands its
// packets to once a direction is switched on, and the switches themselves.

#include <cstddef>
#include <cstdint>

// Transforms one packet from in to out. outRoom is the room in out; the
// output length is 0 when the packet is to be dropped.
class Encryption {
public:
    virtual ~Encryption() = default;
    virtual void encrypt(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                         int* outLength) = 0;
    virtual void decrypt(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                         int* outLength) = 0;
    virtual void encrypt_rtcp(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                              int* outLength) = 0;
    virtual void decrypt_rtcp(int channel, const std::uint8_t* in, std::uint8_t* out, int inLength, std::size_t outRoom,
                              int* outLength) = 0;
};

// Cipher types 0 none, 1 AES-128 counter mode, 2 AES-256 counter mode;
// authentication types 0 none, 3 HMAC-SHA1; security levels 1 encryption
// only, 3 encryption and authentication. The tag length is chosen by a
// selector, 0 for an 80-bit tag and 1 for a 32-bit tag: sending reads it
// from the authentication key length, receiving from the authentication tag
// length with AES-128 and from the authentication key length with AES-256.
// The key is Base64 text of the master key and salt.
class VoEEncryption {
public:
    virtual ~VoEEncryption() = default;
    virtual int Release() = 0;
    virtual int RegisterExternalEncryption(int channel, Encryption& transform) = 0;
    virtual int DeRegisterExternalEncryption(int channel) = 0;
    virtual int EnableSRTPSend(int channel, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                               int authTagLength, int level, const char* key, std::uint32_t ssrc) = 0;
    virtual int DisableSRTPSend(int channel) = 0;
    virtual int EnableSRTPReceive(int channel, int cipherType, int cipherKeyLength, int authType, int authKeyLength,
                                  int authTagLength, int level, const char* key) = 0;
    virtual int DisableSRTPReceive(int channel) = 0;
    // Start and stop the SRTP library; starts are counted across the process.
    virtual int KwbSrtpInit(int channel) = 0;
    virtual int KwbSrtpShutdown(int channel) = 0;
};

// The voice engine's processing-module side: the module has nothing to do
// on the engine's process thread.
class ProcessingModule {
public:
    virtual ~ProcessingModule() = default;
    virtual int ChangeUniqueId(int moduleId) = 0;
    virtual int TimeUntilNextProcess() = 0;
    virtual int Process() = 0;
};

class SrtpModule : public ProcessingModule, public VoEEncryption, public Encryption {};

// Room an encrypted packet needs beyond its clear length.
constexpr std::size_t kSrtpMaxOverhead = 16 + 128 + 4;
