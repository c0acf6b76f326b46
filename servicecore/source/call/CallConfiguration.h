#pragma once
// What the calls of a machine are made with: the settings the application
// chose (views, camera and format, rotation, video bit rate, voice activity
// detection, the codecs allowed with their feedback, the audio processing,
// the user data of outgoing invites), the user data of the last incoming
// invite, the local side (account, display number, local address, and the
// call ids made from it), and what the media layer offers (codecs and
// cameras), read once when the media starts.
//
// Thread rule: any thread; the settings and the local side under one lock,
// the call id sequence under its own, neither held while calling out. The
// codec lists are written once at the media start, before any call exists,
// and afterwards read (and the video codec records' bit rates written) on
// the call event thread alone.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "media/MediaTypes.h"
#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/call/CallActionInterface.h"
#include "servicecore/source/call/CallSessionMedia.h"
#include "servicecore/source/call/SdpOfferAnswer.h"

class MediaLayer;

// An audio processing function's switch and mode.
struct AudioConfig {
    bool enabled = false;
    int mode = 0;
};

// The settings the calls read, as one consistent copy.
struct CallSettings {
    int videoBitRate = 0;  // kbit/s; 0 chooses by the picture
    bool vad = false;
    CallCodecFlags codecs;
    std::string outgoingUserData;
    int rotation = -1;  // degrees; -1 follows the device
    std::shared_ptr<platform::UIView> remoteView;
    std::shared_ptr<platform::UIView> localView;
    int cameraIndex = -1;
    int capabilityIndex = -1;
    int frameRate = -1;
    bool force = false;
    AudioConfig agc;
    AudioConfig echo{false, 2};
    AudioConfig noise;
};

// The caller's side of an outgoing call.
struct CallerIdentity {
    std::string account;
    std::string displayNumber;
};

class CallConfiguration {
public:
    // Local call ids keep at most this many characters.
    static constexpr std::size_t kMaxCallId = 64;
    static constexpr int kUnknownType = 171503;
    static constexpr int kNoBuffer = 171500;

    CallConfiguration();

    CallSettings settings() const EXCLUDES(lock_);
    SdpLocalSide localSide() const EXCLUDES(lock_);
    CallerIdentity caller() const EXCLUDES(lock_);
    void setLocalAddress(const std::string& address) EXCLUDES(lock_);
    void setAccount(const std::string& account) EXCLUDES(lock_);
    void setDisplayNumber(const std::string& number) EXCLUDES(lock_);
    // "RV", a sequence advanced by each id, the local hour, minute and second
    // (no leading zeros), eight random hex digits, "@" and the local
    // address; at most 64 characters. The sequence and the random part keep
    // ids apart that a client makes in one second, and those of clients that
    // share a local address.
    std::string newCallId() EXCLUDES(lock_, idLock_);

    // Reads the codecs and cameras the media layer offers; the first camera
    // with its first format becomes the selection.
    void readMediaCapabilities(MediaLayer& media) EXCLUDES(lock_);
    std::vector<CameraInfo> cameras() const EXCLUDES(lock_);
    std::optional<CameraInfo> currentCamera() const EXCLUDES(lock_);
    std::optional<CameraCapability> currentCapability() const EXCLUDES(lock_);
    void setCameraId(int cameraIndex, const std::string& id) EXCLUDES(lock_);
    std::optional<CodecInst> findAudioCodec(int payloadType) const;
    // The configuration's own record: bit rates written into it stay for
    // later calls.
    VideoCodec* findVideoCodec(int payloadType);

    void setVideoView(std::shared_ptr<platform::UIView> remoteView, std::shared_ptr<platform::UIView> localView)
        EXCLUDES(lock_);
    // Rotation in degrees; the settings with it.
    CallSettings setRotation(int degrees) EXCLUDES(lock_);
    void storeCamera(int cameraIndex, int capabilityIndex, int frameRate, bool force) EXCLUDES(lock_);
    // The bit rates of a video codec record for a picture (the rule of the
    // video bit rate setting).
    void applyBitRate(VideoCodec& codec, int width, int height) const EXCLUDES(lock_);
    void setVideoBitRate(int bitRate) EXCLUDES(lock_);
    void setVad(bool vad) EXCLUDES(lock_);

    // Type 2 is the user data of calls (types 0 and 1 do nothing); 171503
    // for another type.
    int setUserData(int type, const char* text) EXCLUDES(lock_);
    // Copies the last incoming invite's user data (type 2); 171500 without a
    // buffer of at least one byte.
    int getUserData(int type, char* buffer, int size) const EXCLUDES(lock_);
    void keepIncomingUserData(const std::string& text) EXCLUDES(lock_);

    // Types: 0 gain control, 1 echo cancellation, 2 noise suppression; false
    // for another type. A mode of 0 keeps the previous mode.
    bool setAudioConfig(int type, bool enabled, int mode) EXCLUDES(lock_);
    bool getAudioConfig(int type, bool& enabled, int& mode) const EXCLUDES(lock_);
    // Types: 0 iLBC, 1 G729, 2 PCMU, 3 PCMA, 4 H264, 5 SILK8K, 6 AMR; the
    // name of the type, or null for another.
    const char* setCodecEnabled(int type, bool enabled) EXCLUDES(lock_);
    bool codecEnabled(int type, const char** name) const EXCLUDES(lock_);
    void setCodecNack(bool audio, bool video) EXCLUDES(lock_);
    void codecNack(bool& audio, bool& video) const EXCLUDES(lock_);

private:
    mutable platform::Mutex lock_;
    CallSettings settings_ GUARDED_BY(lock_);
    std::string incomingUserData_ GUARDED_BY(lock_);
    std::string localAddress_ GUARDED_BY(lock_);
    std::string account_ GUARDED_BY(lock_);
    std::string displayNumber_ GUARDED_BY(lock_);
    std::vector<CameraInfo> cameras_ GUARDED_BY(lock_);

    platform::Mutex idLock_;
    std::uint32_t callIdSequence_ GUARDED_BY(idLock_) = 0;
    std::mt19937 random_ GUARDED_BY(idLock_);

    // Written at the media start; afterwards the call event thread's.
    std::vector<CodecInst> audioCodecs_;
    std::vector<VideoCodec> m_videoCodecs;
};
