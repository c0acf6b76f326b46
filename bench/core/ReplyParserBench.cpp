// Reading and parsing the largest replies the application receives: a full
// drug-library update and a month of service records.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/core/parsers/ResponseParser.h"
#include "platform/foundation/MemoryPolicy.h"

namespace {

// The same allocator policy as the application's.
const bool heapKept = platform::keepFreedMemoryForReuse();

// Appends one entry per drug, each with the same fields. For i = 12345 the id is d-012345 and the
// drug number ends in 2345, because i % 10000 holds that part to four digits; drug numbers
// therefore repeat after 10,000 entries while the ids stay distinct.
std::string drugLibraryReply(int drugs) {
    std::string body = R"({"success":true,"error":0,"msg":"","currentVersion":"20161201","drugs":[)";
    // Chinese characters take three bytes each in UTF-8, which puts an entry at about 250 bytes.
    // snprintf cuts off what does not fit, so a much longer template needs a larger buffer or the
    // JSON breaks.
    char entry[512];
    for (int i = 0; i < drugs; ++i) {
        std::snprintf(entry, sizeof entry,
                      R"(%s{"id":"d-%06d","drugName":"阿莫西林胶囊%d","spec":"0.25g*24粒",)"
                      R"("productPlace":"华北制药股份有限公司","drugNo":"国药准字H1302%04d",)"
                      R"("drugImgUrl":"https://img.example.cn/drug/%06d.png?imageView2/1/w/200/h/200"})",
                      i == 0 ? "" : ",", i, i, i % 10000, i);
        body += entry;
    }
    body += "]}";
    return body;
}

// Each day is a top-level member named by its date, beside the dateList that names the days: 31
// days of 6 records give 186 records.
std::string serviceMonthReply() {
    std::string body = R"({"success":true,"error":0,"dateList":[)";
    char record[512];
    for (int day = 1; day <= 31; ++day) {
        std::snprintf(record, sizeof record, R"(%s"2016-12-%02d")", day == 1 ? "" : ",", day);
        body += record;
    }
    // Closes the list but not the object: the days follow as further members, so each of them
    // starts with a comma.
    body += "]";
    for (int day = 1; day <= 31; ++day) {
        std::snprintf(record, sizeof record, R"(,"2016-12-%02d":[)", day);
        body += record;
        for (int r = 0; r < 6; ++r) {
            // For day 5 and r = 2 this gives the id s-05-2, the time 10:15:00 and the reading 6.2.
            // Six records keep the hours within 08 to 13; more than 16 would pass 23.
            std::snprintf(record, sizeof record,
                          R"(%s{"id":"s-%02d-%d","createDate":"2016-12-%02d %02d:15:00",)"
                          R"("content":"复测空腹血糖 6.%d mmol/L，建议继续控制饮食","title":"血糖测量",)"
                          R"("titleColor":"#FF6A00","point":5})",
                          r == 0 ? "" : ",", day, r, day, 8 + r, r);
            body += record;
        }
        body += "]";
    }
    body += "}";
    return body;
}

// The peer: nlohmann's reader into its own document, then plain structs,
// the way the library is commonly used to read the same reply. Its time per
// reply is kept so that the project's case prints its ratio to it.
struct PlainDrug {
    std::string id, drugName, spec, productPlace, drugNo, drugImgUrl;
};

// Zero until the peer's case has run, for example when a filter leaves it out; the ratio is then
// not reported.
double peerSecondsPerReply = 0;

// Wall time since start divided by the iterations: 2 s over 40 gives 0.05. Call it right after the
// loop, as work done in between would count too.
double secondsPerIteration(std::chrono::steady_clock::time_point start, benchmark::State& state) {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(state.iterations());
}

void BM_DrugLibrary20000_Peer_NlohmannIntoPlainStructs(benchmark::State& state) {
    const std::string body = drugLibraryReply(20000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const nlohmann::json reply = nlohmann::json::parse(body);
        std::vector<PlainDrug> drugs;
        for (const nlohmann::json& entry : reply.at("drugs")) {
            drugs.push_back(PlainDrug{entry.at("id").get<std::string>(), entry.at("drugName").get<std::string>(),
                                      entry.at("spec").get<std::string>(), entry.at("productPlace").get<std::string>(),
                                      entry.at("drugNo").get<std::string>(),
                                      entry.at("drugImgUrl").get<std::string>()});
        }
        benchmark::DoNotOptimize(drugs.data());
        if (drugs.size() != 20000) state.SkipWithError("wrong number of drugs");
    }
    // The library may run this function several times while it settles on an iteration count; the
    // last run's value stays.
    peerSecondsPerReply = secondsPerIteration(start, state);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_DrugLibrary20000_Peer_NlohmannIntoPlainStructs)->Unit(benchmark::kMillisecond);

void BM_DrugLibrary20000_ReadAndParse(benchmark::State& state) {
    if (!heapKept) state.SkipWithError("the allocator refused the application's policy");
    const std::string body = drugLibraryReply(20000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        JsonValue reply = JsonValue::parse(body);
        ModelList<DrugModel> drugs = ResponseParser::parseDrugList(reply);
        benchmark::DoNotOptimize(drugs.data());
        if (drugs.size() != 20000) state.SkipWithError("wrong number of drugs");
    }
    // Below 1 means faster than the peer: 0.03 s against 0.06 s gives 0.5. The peer's case is
    // registered first, so that in the default order its time is known by now.
    if (peerSecondsPerReply > 0) state.counters["x_peer"] = secondsPerIteration(start, state) / peerSecondsPerReply;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_DrugLibrary20000_ReadAndParse)->Unit(benchmark::kMillisecond);

void BM_DrugLibrary20000_ParseOnly(benchmark::State& state) {
    // Read once outside the loop: the gap between this case and the one above is roughly the cost
    // of reading the JSON text.
    const JsonValue reply = JsonValue::parse(drugLibraryReply(20000));
    for (auto _ : state) {
        ModelList<DrugModel> drugs = ResponseParser::parseDrugList(reply);
        benchmark::DoNotOptimize(drugs.data());
    }
}
BENCHMARK(BM_DrugLibrary20000_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_ServiceRecordMonth_ReadAndParse(benchmark::State& state) {
    const std::string body = serviceMonthReply();
    for (auto _ : state) {
        JsonValue reply = JsonValue::parse(body);
        std::shared_ptr<ServicesModel> services = ResponseParser::parseServicesModel(reply);
        benchmark::DoNotOptimize(services.get());
        if (services->dateList.size() != 31) state.SkipWithError("wrong number of days");
    }
}
BENCHMARK(BM_ServiceRecordMonth_ReadAndParse)->Unit(benchmark::kMicrosecond);

}  // namespace
