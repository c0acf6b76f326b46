// The store's member list as it arrives: a reply of 5,000 members parsed,
// sorted by the pinyin of their names (each name transliterated once) and
// cut into index sections. Target: under 150 ms on one core.
#include "app/core/parsers/ResponseParser.h"
#include "app/members/MemberIndex.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string memberListReply(int count) {
    const char* const family[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "艾", "欧"};
    const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
    std::string reply = R"({"success":true,"patientList":[)";
    for (int i = 0; i < count; ++i) {
        std::string name;
        switch (i % 20) {
        case 0: name = "Émile " + std::to_string(i); break;
        case 1: name = std::to_string(i % 9) + "号床"; break;
        case 2: name = ""; break;
        default: name = std::string(family[i % 12]) + given[(i / 12) % 10] + given[(i / 120) % 10];
        }
        if (i > 0) reply += ",";
        reply += R"({"userName":"139)" + std::to_string(10000000 + i) + R"(","patientName":")" + name + R"("})";
    }
    return reply + "]}";
}

void BM_SortAndSectionMemberList(benchmark::State& state) {
    const JsonValue reply = JsonValue::parse(memberListReply(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto sorted = members::sortMembers(ResponseParser::parseMemberBaseInfoList(reply));
        benchmark::DoNotOptimize(members::sectionMembers(sorted));
    }
}
BENCHMARK(BM_SortAndSectionMemberList)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
