/*
 * Holds what calls copy or read when they start: account, address, codecs, cameras, media settings
 * and user data. Setters change single values under one lock, and readers get copies, so a call
 * keeps working with the settings it took while later changes go to the next one. The codec lists
 * are the exception: readMediaCapabilities fills them and the lookups search them without the
 * lock, so the filling has to be finished before other threads use them. Call ids draw on a
 * sequence and a random generator that have a lock of their own.
 */
#include "servicecore/source/call/CallConfiguration.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "servicecore/source/call/MediaForwarders.h"
#include "servicecore/source/dravikinterface.h"

namespace {

// Ties a codec's name to its switch through a member pointer, so that setting and reading share
// one table. The position in the table is the codec type, so a new entry belongs at the end.
struct CodecFlag {
    const char* name;
    bool CallCodecFlags::*flag;
};

// By the codec type of setCodecEnabled.
constexpr CodecFlag kCodecFlags[] = {
    {"iLBC", &CallCodecFlags::ilbc}, {"G729", &CallCodecFlags::g729}, {"PCMU", &CallCodecFlags::pcmu},
    {"PCMA", &CallCodecFlags::pcma}, {"H264", &CallCodecFlags::h264}, {"SILK8K", &CallCodecFlags::silk},
    {"AMR", &CallCodecFlags::amr},
};

// Null for a type outside the table, which the callers turn into their own answer for an unknown
// codec.
const CodecFlag* codecFlag(int type) {
    return type >= 0 && type < static_cast<int>(std::size(kCodecFlags)) ? &kCodecFlags[type] : nullptr;
}

// The pointer leads into the settings passed in. For the shared settings it may be used only while
// the lock is held.
AudioConfig* audioConfig(CallSettings& settings, int type) {
    switch (type) {
    case 0: return &settings.agc;
    case 1: return &settings.echo;
    case 2: return &settings.noise;
    default: return nullptr;
    }
}

}  // namespace

CallConfiguration::CallConfiguration() : random_(std::random_device{}()) {
    platform::MutexLock lock(lock_);
    // These modes stay in force until setAudioConfig brings one other than 0.
    settings_.agc = {true, 3};
    settings_.noise = {true, 5};
}

CallSettings CallConfiguration::settings() const {
    platform::MutexLock lock(lock_);
    return settings_;
}

// Account, address and codecs are copied under one lock, so that a description never mixes values
// from before and after a change.
SdpLocalSide CallConfiguration::localSide() const {
    platform::MutexLock lock(lock_);
    return {account_, localAddress_, audioCodecs_};
}

CallerIdentity CallConfiguration::caller() const {
    platform::MutexLock lock(lock_);
    return {account_, displayNumber_};
}

void CallConfiguration::setLocalAddress(const std::string& address) {
    platform::MutexLock lock(lock_);
    localAddress_ = address;
}

void CallConfiguration::setAccount(const std::string& account) {
    platform::MutexLock lock(lock_);
    account_ = account;
}

void CallConfiguration::setDisplayNumber(const std::string& number) {
    platform::MutexLock lock(lock_);
    displayNumber_ = number;
}

// Joins "RV", sequence, hour, minute, second, eight hex digits and the local address after an "@".
// Sequence 7 at 09:05:03 with random 0x1a2b starts "RV795300001a2b@". The time parts have no fixed
// width, so the sequence and the random part are what keep ids apart.
std::string CallConfiguration::newCallId() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::uint32_t sequence;
    std::uint32_t random;
    {
        // Sequence and generator change together under their own lock. It is released before lock_
        // is taken for the address, so the two are never nested here.
        platform::MutexLock lock(idLock_);
        sequence = callIdSequence_++;
        random = static_cast<std::uint32_t>(random_());
    }
    // The longest prefix has 27 characters: 2 for "RV", 10 for the sequence, 6 for the time, 8 hex
    // digits and the "@".
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "RV%u%d%d%d%08x@", sequence, local.tm_hour, local.tm_min, local.tm_sec,
                  random);
    std::string id = prefix;
    {
        platform::MutexLock lock(lock_);
        id += localAddress_;
    }
    // Cutting at the end shortens the address and leaves the parts that make the id distinct.
    if (id.size() > kMaxCallId) id.resize(kMaxCallId);
    return id;
}

// Asks the media layer for codecs and cameras and preselects the first camera. It writes the codec
// lists without the lock, so it has to run before calls use them.
void CallConfiguration::readMediaCapabilities(MediaLayer& media) {
    if (int count = RVML_num_of_supported_codecs_audio(media); count > 0) {
        audioCodecs_.resize(static_cast<std::size_t>(count));
        // The list already has its full size for the media layer to fill. On failure it is
        // emptied, so that no blank entries are offered as codecs.
        if (RVML_get_supported_codecs_audio(media, audioCodecs_) != 0) audioCodecs_.clear();
    }
    if (int count = RVML_num_of_supported_codecs_video(media); count > 0) {
        m_videoCodecs.resize(static_cast<std::size_t>(count));
        if (RVML_get_supported_codecs_video(media, m_videoCodecs) != 0) m_videoCodecs.clear();
        for (std::size_t j = 0; j < m_videoCodecs.size(); ++j) {
            const VideoCodec& codec = m_videoCodecs[j];
            RV_TRACE(
                "m_videoCodecs,j=%zu,plType=%d,codecType=%d,width=%d ,height=%d,maxfps=%d,startBitrate=%u,"
                "minBitrate=%u,maxBitrate=%u\n",
                j, codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height, codec.maxFramerate,
                codec.startBitrate, codec.minBitrate, codec.maxBitrate);
        }
    }
    // Gathered in a local list, so that the media layer is not called under the lock and readers
    // see the old list or the complete new one.
    std::vector<CameraInfo> cameras;
    const int count = RVML_num_of_capture_devices(media);
    for (int i = 0; i < count; ++i) {
        CameraInfo camera;
        camera.index = i;
        RVML_get_capture_device(media, i, camera.name, camera.id);
        const int capabilities = RVML_num_of_capabilities(media, camera.id);
        for (int k = 0; k < capabilities; ++k) {
            CameraCapability capability;
            if (RVML_get_capture_capability(media, camera.id, k, capability) != 0) continue;
            RV_TRACE("CameraInfo  index=%d,name=%s,CapabilityIndex=%d,width=%d,height=%d,maxfps=%d", i,
                     camera.name.c_str(), k, capability.width, capability.height, capability.maxfps);
            camera.capabilities.push_back(capability);
        }
        cameras.push_back(std::move(camera));
    }
    platform::MutexLock lock(lock_);
    cameras_ = std::move(cameras);
    // Without a camera the selection stays as it was. Otherwise the first camera is chosen with
    // its first format at that format's highest frame rate.
    if (cameras_.empty()) return;
    settings_.cameraIndex = 0;
    if (cameras_[0].capabilities.empty()) return;
    settings_.capabilityIndex = 0;
    settings_.frameRate = cameras_[0].capabilities[0].maxfps;
}

std::vector<CameraInfo> CallConfiguration::cameras() const {
    platform::MutexLock lock(lock_);
    return cameras_;
}

std::optional<CameraInfo> CallConfiguration::currentCamera() const {
    platform::MutexLock lock(lock_);
    const int index = settings_.cameraIndex;
    // storeCamera takes the index unchecked, so the range is tested at each use; a bad index
    // counts as no camera.
    if (index < 0 || index >= static_cast<int>(cameras_.size())) return std::nullopt;
    return cameras_[static_cast<std::size_t>(index)];
}

// Empty when either the camera or its format is out of range. Both are checked under one lock
// against the same list.
std::optional<CameraCapability> CallConfiguration::currentCapability() const {
    platform::MutexLock lock(lock_);
    const int index = settings_.cameraIndex;
    if (index < 0 || index >= static_cast<int>(cameras_.size())) return std::nullopt;
    const CameraInfo& camera = cameras_[static_cast<std::size_t>(index)];
    const int format = settings_.capabilityIndex;
    if (format < 0 || format >= static_cast<int>(camera.capabilities.size())) return std::nullopt;
    return camera.capabilities[static_cast<std::size_t>(format)];
}

// An index outside the list is ignored.
void CallConfiguration::setCameraId(int cameraIndex, const std::string& id) {
    platform::MutexLock lock(lock_);
    if (cameraIndex >= 0 && cameraIndex < static_cast<int>(cameras_.size())) {
        cameras_[static_cast<std::size_t>(cameraIndex)].id = id;
    }
}

std::optional<CodecInst> CallConfiguration::findAudioCodec(int payloadType) const {
    for (const CodecInst& codec : audioCodecs_) {
        if (codec.pltype == payloadType) return codec;
    }
    return std::nullopt;
}

// Points into the list itself, so a change made through it stays for later lookups. The pointer
// holds until readMediaCapabilities fills the list again.
VideoCodec* CallConfiguration::findVideoCodec(int payloadType) {
    for (VideoCodec& codec : m_videoCodecs) {
        if (codec.plType == payloadType) return &codec;
    }
    return nullptr;
}

void CallConfiguration::setVideoView(std::shared_ptr<platform::UIView> remoteView,
                                     std::shared_ptr<platform::UIView> localView) {
    platform::MutexLock lock(lock_);
    settings_.remoteView = std::move(remoteView);
    settings_.localView = std::move(localView);
}

// Stores the angle and returns all settings under the same lock, so that the caller can act on a
// set that contains the new angle.
CallSettings CallConfiguration::setRotation(int degrees) {
    platform::MutexLock lock(lock_);
    settings_.rotation = degrees;
    return settings_;
}

void CallConfiguration::storeCamera(int cameraIndex, int capabilityIndex, int frameRate, bool force) {
    platform::MutexLock lock(lock_);
    settings_.cameraIndex = cameraIndex;
    settings_.capabilityIndex = capabilityIndex;
    settings_.frameRate = frameRate;
    settings_.force = force;
}

// A configured rate sets the range from half to one and a half times itself: 1000 gives 500 to
// 1500, and 501 gives 250 to 751 in whole numbers. With 0 or less the picture size decides: 1280 x
// 720 is above the 307200 pixels of 640 x 480 and starts at 800, 352 x 288 is below and starts at
// 600.
void CallConfiguration::applyBitRate(VideoCodec& codec, int width, int height) const {
    const int bitRate = settings().videoBitRate;
    if (bitRate > 0) {
        codec.startBitrate = static_cast<unsigned>(bitRate);
        codec.minBitrate = static_cast<unsigned>(bitRate / 2);
        codec.maxBitrate = static_cast<unsigned>(bitRate * 3 / 2);
    } else if (width * height >= 640 * 480) {
        codec.startBitrate = 800;
        codec.minBitrate = 400;
        codec.maxBitrate = 1200;
    } else {
        codec.startBitrate = 600;
        codec.minBitrate = 300;
        codec.maxBitrate = 900;
    }
}

void CallConfiguration::setVideoBitRate(int bitRate) {
    platform::MutexLock lock(lock_);
    settings_.videoBitRate = bitRate;
}

void CallConfiguration::setVad(bool vad) {
    platform::MutexLock lock(lock_);
    settings_.vad = vad;
}

// A null text clears the user data. Types 0 and 1 are accepted without effect.
int CallConfiguration::setUserData(int type, const char* text) {
    if (type == 2) {
        platform::MutexLock lock(lock_);
        settings_.outgoingUserData = text ? text : "";
        return 0;
    }
    return type == 0 || type == 1 ? 0 : kUnknownType;
}

// The buffer is cleared before the type is looked at, so it holds an empty string for types
// without data and for unknown ones.
int CallConfiguration::getUserData(int type, char* buffer, int size) const {
    if (!buffer || size < 1) return kNoBuffer;
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    if (type == 2) {
        platform::MutexLock lock(lock_);
        // One byte is kept back for the terminating zero that the memset left, as copy adds none.
        // A buffer of 4 gets "hel" from "hello".
        incomingUserData_.copy(buffer, static_cast<std::size_t>(size - 1));
    }
    return type < 0 || type > 2 ? kUnknownType : 0;
}

void CallConfiguration::keepIncomingUserData(const std::string& text) {
    platform::MutexLock lock(lock_);
    incomingUserData_ = text;
}

bool CallConfiguration::setAudioConfig(int type, bool enabled, int mode) {
    platform::MutexLock lock(lock_);
    AudioConfig* config = audioConfig(settings_, type);
    if (!config) return false;
    config->enabled = enabled;
    // Mode 0 means unchanged, so that switching on or off does not lose the chosen mode.
    if (mode != 0) config->mode = mode;
    return true;
}

bool CallConfiguration::getAudioConfig(int type, bool& enabled, int& mode) const {
    platform::MutexLock lock(lock_);
    // audioConfig needs settings it could change, which a const method cannot give it, so it works
    // on a copy.
    CallSettings copy = settings_;
    const AudioConfig* config = audioConfig(copy, type);
    if (!config) return false;
    enabled = config->enabled;
    mode = config->mode;
    return true;
}

// Returns the codec's name, or null for an unknown type, in which case nothing was changed.
const char* CallConfiguration::setCodecEnabled(int type, bool enabled) {
    const CodecFlag* codec = codecFlag(type);
    if (!codec) return nullptr;
    platform::MutexLock lock(lock_);
    settings_.codecs.*codec->flag = enabled;
    return codec->name;
}

// The name is set in every case, to "none" for an unknown type, so the caller can print it without
// a check.
bool CallConfiguration::codecEnabled(int type, const char** name) const {
    const CodecFlag* codec = codecFlag(type);
    *name = codec ? codec->name : "none";
    if (!codec) return false;
    platform::MutexLock lock(lock_);
    return settings_.codecs.*codec->flag;
}

// Both switches change under one lock, so codecNack never reads a half-changed pair.
void CallConfiguration::setCodecNack(bool audio, bool video) {
    platform::MutexLock lock(lock_);
    settings_.codecs.m_bAUDIO_RTCP_NACK = audio;
    settings_.codecs.m_bVIDEO_RTCP_NACK = video;
}

void CallConfiguration::codecNack(bool& audio, bool& video) const {
    platform::MutexLock lock(lock_);
    audio = settings_.codecs.m_bAUDIO_RTCP_NACK;
    video = settings_.codecs.m_bVIDEO_RTCP_NACK;
}
