// The drug library with 20,000 drugs: a download merged into an empty table
// and into a table already holding them (target: at most 200 ms each on one
// core), against plain SQLite inserts of as many rows in one transaction;
// and a search for two letters (target: under 16 ms), against a plain scan
// of the names.
#include "app/medication/DrugDao.h"
#include "app/medication/DrugLibrary.h"
#include "app/medication/DrugSearchResultVC.h"
#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr int kDrugs = 20000;

// Names as the library has them: two to six Chinese characters and a form,
// some with a digit or a Latin letter.
ModelList<DrugModel> library(int count) {
    std::mt19937 random(42);
    const char* const forms[] = {"片", "胶囊", "颗粒", "口服液", "注射液", "软膏"};
    ModelList<DrugModel> drugs;
    for (int i = 0; i < count; ++i) {
        std::string name = i % 50 == 0 ? std::to_string(i % 9) : (i % 50 == 1 ? "VC" : "");
        const int length = 2 + static_cast<int>(random() % 5);
        for (int c = 0; c < length; ++c) {
            const char32_t code = 0x4E00 + random() % 0x4000;
            name += static_cast<char>(0xE0 | (code >> 12));
            name += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            name += static_cast<char>(0x80 | (code & 0x3F));
        }
        name += forms[i % 6];
        const std::string id = std::to_string(100000 + i);
        drugs.push_back(std::make_shared<DrugModel>(DrugModel{.drugId = id,
                                                              .drugName = name,
                                                              .spec = "0.25g*24片",
                                                              .productPlace = "华北制药",
                                                              .drugNo = "H" + id,
                                                              .drugImgUrl = ""}));
    }
    return drugs;
}

class DataDirectory {
public:
    DataDirectory()
        : path_(std::filesystem::temp_directory_path() /
                ("drug-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++made_))) {
        std::filesystem::create_directories(path_);
        platform::Paths::setDataDirectory(path_);
    }
    ~DataDirectory() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

private:
    static inline int made_ = 0;
    std::filesystem::path path_;
};

// The application's database path is made once per process: every case
// works in the one data directory.
const DataDirectory& processDirectory() {
    static const DataDirectory directory;
    return directory;
}

// Each character's pinyin is looked up once per process; the library's
// names are run through once before timing.
void warmUp(ModelList<DrugModel> drugs) { medication::sortByPinyin(drugs); }

void BM_MergeIntoEmptyTable(benchmark::State& state) {
    processDirectory();
    const auto reply = library(kDrugs);
    auto& dao = *medication::DrugDao::sharedInstance();
    warmUp(reply);
    for (auto _ : state) {
        state.PauseTiming();
        dao.deleteAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(medication::mergeDrugLibrary(dao, reply, "2016-04-01"));
    }
}
BENCHMARK(BM_MergeIntoEmptyTable)->Unit(benchmark::kMillisecond);

void BM_MergeIntoFullTable(benchmark::State& state) {
    processDirectory();
    const auto reply = library(kDrugs);
    auto& dao = *medication::DrugDao::sharedInstance();
    warmUp(reply);
    medication::mergeDrugLibrary(dao, reply, "2016-04-01");
    for (auto _ : state) {
        benchmark::DoNotOptimize(medication::mergeDrugLibrary(dao, reply, "2016-04-01"));
    }
}
BENCHMARK(BM_MergeIntoFullTable)->Unit(benchmark::kMillisecond);

// The peer: the same rows inserted with one prepared statement in one
// transaction, nothing sorted or read back.
void BM_PlainSqliteInsertsInOneTransaction(benchmark::State& state) {
    const DataDirectory& directory = processDirectory();
    const auto reply = library(kDrugs);
    sqlite3* db = nullptr;
    sqlite3_open((directory.path() / "plain.sqlite3").c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE cm_drug (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, drug_id TEXT UNIQUE, "
                 "drug_name TEXT, drug_no TEXT, spec TEXT, product_place TEXT, drug_img_url TEXT)",
                 nullptr, nullptr, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN; DELETE FROM cm_drug", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO cm_drug (drug_id, drug_name, drug_no, spec, product_place, drug_img_url) "
                           "VALUES (?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        for (const auto& drug : reply) {
            const std::string* values[] = {&*drug->drugId, &*drug->drugName,     &*drug->drugNo,
                                           &*drug->spec,   &*drug->productPlace, &*drug->drugImgUrl};
            for (int i = 0; i < 6; ++i)
                sqlite3_bind_text(insert, i + 1, values[i]->data(), static_cast<int>(values[i]->size()),
                                  SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_PlainSqliteInsertsInOneTransaction)->Unit(benchmark::kMillisecond);

void BM_SearchTwoLetters(benchmark::State& state) {
    medication::DrugSearchResultVC results(library(kDrugs));
    for (auto _ : state) {
        benchmark::DoNotOptimize(results.search("zh"));
    }
}
BENCHMARK(BM_SearchTwoLetters)->Unit(benchmark::kMillisecond);

// The peer: a plain scan of the names for a two-character text.
void BM_LinearScanOfNames(benchmark::State& state) {
    const auto drugs = library(kDrugs);
    for (auto _ : state) {
        std::size_t found = 0;
        for (const auto& drug : drugs) found += drug->drugName->find("胶囊") != std::string::npos;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LinearScanOfNames)->Unit(benchmark::kMillisecond);

// Making the results screen: every keyword computed once.
void BM_KeywordsOfTheLibrary(benchmark::State& state) {
    const auto drugs = library(kDrugs);
    for (auto _ : state) {
        medication::DrugSearchResultVC results(drugs);
        benchmark::DoNotOptimize(results.originalData.data());
    }
}
BENCHMARK(BM_KeywordsOfTheLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
