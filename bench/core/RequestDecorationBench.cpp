// What every REST request pays before it is sent: the path decorated with the
// common parameters (the session read from user defaults) and the request
// built; and the envelope check of a typical reply with its masked log line.

#include "app/core/BaseEngine.h"
#include "app/core/UserInfo.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

struct SignedInSession {
    SignedInSession() {
        directory = std::filesystem::temp_directory_path() / "veltrona-request-bench";
        std::filesystem::create_directories(directory);
        platform::Paths::setDataDirectory(directory);
        platform::NSUserDefaults::standardUserDefaults().reload();
        UserInfo::sharedInstance().setUserId("4711");
        UserInfo::sharedInstance().setBranchStoreId("b-0815");
        platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    }
    ~SignedInSession() {
        platform::Log::setSink({});
        std::filesystem::remove_all(directory);
    }
    std::filesystem::path directory;
};

void BM_DecorateAndBuildGet(benchmark::State& state) {
    SignedInSession session;
    auto engine = std::make_shared<BaseEngine>("127.0.0.1:8443/hollowmere/api");
    const platform::QueryItems query = {{"memberName", "张三 +86"}, {"currentPage", "2"}, {"size", "20"}};
    for (auto _ : state) {
        auto request = engine->getOperation("/members/list", query, {}, platform::HTTPMethod::GET);
        benchmark::DoNotOptimize(request.url);
    }
}
BENCHMARK(BM_DecorateAndBuildGet);

void BM_CheckSuccessOfALoginReply(benchmark::State& state) {
    SignedInSession session;
    auto engine = std::make_shared<BaseEngine>("127.0.0.1:8443/hollowmere/api");
    const JsonValue reply = JsonValue::parse(
        R"({"success":true,"userId":"u-1","password":"E10ADC3949BA59ABBE56E057F20F883E","auditStatus":3,)"
        R"("patientName":"小王","realName":"王五","patientId1":"p-1","branchStoreId":"b-9","roleId":3,)"
        R"("points":120,"measureTimes":4,"voipAccount":"8001","voipPwd":"secret"})");
    for (auto _ : state) benchmark::DoNotOptimize(engine->checkSuccess(reply));
}
BENCHMARK(BM_CheckSuccessOfALoginReply);

}  // namespace
