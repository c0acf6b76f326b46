/*
 * Keeps one process-wide payload key behind a lock, and encrypts a C string with a key the caller
 * passes rather than the stored one. Setting and reading copy the whole key under the lock, so a
 * reader gets either the old key or the new one. The encryption works in zero-filled local buffers
 * and copies only whole 8-byte blocks out.
 */
#include "servicecore/source/CoreEncryption.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/foundation/ThreadAnnotations.h"
#include "servicecore/source/RVErrorCode.h"
#include "servicecore/source/RVprotobuf/PayloadScrambler.h"
#include "servicecore/source/dravikinterface.h"

namespace {

struct PayloadKey {
    platform::Mutex lock;
    std::string value GUARDED_BY(lock){kDefaultPayloadKey};
};

// Never destroyed: threads that still run while the process exits (it may
// end without unInitialize) can read the key after static destruction began.
PayloadKey& payloadKey() {
    static auto* key = new PayloadKey;
    return *key;
}

}  // namespace

void set_payload_key(std::string key) {
    PayloadKey& payload = payloadKey();
    platform::MutexLock lock(payload.lock);
    payload.value = std::move(key);
}

std::string payload_key() {
    PayloadKey& payload = payloadKey();
    platform::MutexLock lock(payload.lock);
    return payload.value;
}

int dravik_core_encrypt(std::uint8_t* out, int outSize, const char* in, const char* key) {
    if (!out || !in || !key) {
        RV_TRACE("dravik_core_encrypt,ERR,((NULL==out)||(NULL==in)||(NULL==key))\n");
        return rvcode::result(rvcode::MISSING_ARGUMENT);
    }
    std::size_t n = std::strlen(in);
    // The sign is tested first because the cast would turn -1 into a huge size that passes. A
    // 5-byte text needs outSize 14, since n + 9 bytes of out are zeroed below, although the
    // returned length is 8.
    if (outSize < 0 || static_cast<std::size_t>(outSize) < n + 9) {
        RV_TRACE("dravik_core_encrypt ERR ,out must more 8 Bytes than in,outSize=%d,inSize=%zu,ret=%u", outSize, n,
                 rvcode::MISSING_ARGUMENT);
        return rvcode::result(rvcode::MISSING_ARGUMENT);
    }
    RV_TRACE("dravik_core_encrypt,inSize=%zu,outSize=%d", n, outSize);
    std::memset(out, 0, n + 9);
    std::vector<std::uint8_t> work(n + 9, 0);
    std::memcpy(work.data(), in, n);
    // Rounds up to a multiple of 8: 5 gives 8, 8 stays 8, 9 gives 16, and an empty text gives 0.
    // The result is at most n + 7, so it fits the buffers, and their zeros pad the last block.
    std::size_t padded = (n + 7) / 8 * 8;
    std::vector<std::uint8_t> encrypted(n + 9, 0);
    AES_Encrypt_1(work.data(), padded, encrypted.data(), std::string_view(key, std::strlen(key)));
    std::memcpy(out, encrypted.data(), padded);
    return static_cast<int>(padded);
}
