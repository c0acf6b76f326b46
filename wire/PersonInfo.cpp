/*
 * Fills profile change and query requests and reads the profile reply, carrying over only the
 * fields that are given.
 */
#include "wire/PersonInfo.h"

#include <limits>

#include "PersonInfo.pb.h"
#include "PersonInfoResp.pb.h"
#include "QueryPersonInfo.pb.h"

namespace wire {
namespace {

// Without this range check the default of -1 would be cast to 4294967295 and sent.
bool isSendableSex(std::int64_t sex) { return sex >= 0 && sex <= std::numeric_limits<std::uint32_t>::max(); }

}  // namespace

bool fillPersonInfo(PersonInfoInner& request, const PersonInfoChange& change) {
    // An unsendable sex counts as not given. A text that is present but empty does count as a
    // change and is sent.
    if (!change.nickname && !change.birth && !change.sign && !isSendableSex(change.sex)) {
        return false;
    }
    if (change.nickname) request.set_nickname(*change.nickname);
    if (isSendableSex(change.sex)) request.set_sex(static_cast<std::uint32_t>(change.sex));
    if (change.birth) request.set_birth(*change.birth);
    if (change.sign) request.set_sign(*change.sign);
    return true;
}

bool fillQueryPersonInfo(QueryPersonInfoInner& request, std::string_view account) {
    if (account.empty()) {
        return false;
    }
    request.set_useracc(std::string(account));
    return true;
}

PersonInfoResult readPersonInfoResp(const PersonInfoRespInner& reply) {
    PersonInfoResult result;
    // Testing presence keeps a value sent as empty or zero apart from one not sent.
    if (reply.has_nickname()) result.nickname = reply.nickname();
    if (reply.has_birth()) result.birth = reply.birth();
    if (reply.has_sign()) result.sign = reply.sign();
    if (reply.has_sex()) result.sex = reply.sex();
    if (reply.has_version()) result.version = reply.version();
    return result;
}

}  // namespace wire
