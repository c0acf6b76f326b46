// The local IM database: storing received messages as sync replies bring
// them (50 a reply, each reply in one transaction, as the delegate stores
// it) and reading the newest page of a session that holds 100,000 messages;
// each beside a peer doing the same with plain SQLite statements.

#include "messaging/DeviceDBHelper.h"
#include "messaging/IMMsgDBAccess.h"
#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// At 50 messages a reply this makes 200 replies for each iteration.
constexpr int kReceived = 10000;
constexpr int kReply = 50;  // messages a sync reply brings at most
constexpr int kSessionSize = 100000;

// Owns a temporary data directory for the length of a benchmark. It points the process-wide path
// at it, so it has to exist before the store is opened and outlive the store's use.
struct DataDirectory {
    DataDirectory() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("veltrona-bench-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        platform::Paths::setDataDirectory(path);
    }
    ~DataDirectory() {
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

// Makes text messages only, spread over 20 sessions, member0 to member19, with times 1 ms apart.
// The prefix goes into the message id, so sets with different prefixes can share a store without
// clashing.
std::vector<std::shared_ptr<RVMessage>> receivedMessages(int count, const std::string& prefix) {
    std::vector<std::shared_ptr<RVMessage>> messages;
    messages.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto message = std::make_shared<RVMessage>();
        message->sessionId = "member" + std::to_string(i % 20);
        message->from = message->sessionId;
        message->to = "clerk01";
        message->messageId = prefix + std::to_string(i);
        message->timestamp = std::to_string(1765950000000 + i);
        message->messageState = RVMessage::kReceived;
        message->userData = R"({"user_name":"张三","head_url":"http://h/1.png","user_id":"u1"})";
        message->messageBody =
            std::make_shared<RVTextMessageBody>("今天血糖7.2，需要调整用药吗？ message " + std::to_string(i));
        messages.push_back(message);
    }
    return messages;
}

void BM_StoreReceivedMessages(benchmark::State& state) {
    DataDirectory directory;
    const auto messages = receivedMessages(kReceived, "m");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new database for each iteration, bench0, bench1 and so on, so the same message ids are
        // new rows every time.
        DeviceDBHelper::sharedInstance().openDataBasePath("bench" + std::to_string(round++));
        state.ResumeTiming();
        for (int start = 0; start < kReceived; start += kReply) {
            // Builds a vector of up to 50 shared pointers; the messages themselves are not copied.
            // The bound stops the last slice at the end of the list.
            DeviceDBHelper::sharedInstance().addMessages(
                {messages.begin() + start, messages.begin() + std::min(start + kReply, kReceived)});
        }
    }
    // Closed before the directory object, declared first, removes the files.
    DeviceDBHelper::sharedInstance().close();
    state.SetItemsProcessed(state.iterations() * kReceived);
}
BENCHMARK(BM_StoreReceivedMessages)->Unit(benchmark::kMillisecond);

// The same rows with one reused statement, in transactions of `perCommit`
// rows: all of them in one, or one per reply as the store commits them.
void plainInserts(benchmark::State& state, int perCommit) {
    // The peer's database is a separate file in the same kind of temporary directory, with a new
    // one for each iteration for the same reason as above.
    DataDirectory directory;
    const auto messages = receivedMessages(kReceived, "p");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open((directory.path / ("peer" + std::to_string(round++) + ".db")).c_str(), &db);
        // In WAL mode with NORMAL a commit does not normally sync the log to disk; syncing is left
        // to checkpoints. The difference between the two commit sizes is therefore mostly not disk
        // syncs.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        // The text primary key brings an index of its own, so with the second index each insert
        // maintains the table and two indexes.
        sqlite3_exec(db,
                     "CREATE TABLE m (messageId TEXT PRIMARY KEY, sessionId TEXT, sender TEXT, createdTime INTEGER, "
                     "state INTEGER, userData TEXT, text TEXT); CREATE INDEX mt ON m (sessionId, createdTime)",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO m VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
        // With 10,000 rows per commit the outer loop runs once; with 50 it runs 200 times.
        for (int start = 0; start < kReceived; start += perCommit) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int i = start; i < std::min(start + perCommit, kReceived); ++i) {
                const auto& message = messages[static_cast<std::size_t>(i)];
                // The unchecked cast holds because receivedMessages gives every message a text
                // body.
                const auto& text = static_cast<const RVTextMessageBody&>(*message->messageBody).text;
                // SQLITE_STATIC tells SQLite not to copy the text. The strings belong to the
                // message list, which stays unchanged until the loop is over.
                sqlite3_bind_text(insert, 1, message->messageId.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 2, message->sessionId.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 3, message->from.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(insert, 4, std::stoll(message->timestamp));
                sqlite3_bind_int64(insert, 5, message->messageState);
                sqlite3_bind_text(insert, 6, message->userData.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 7, text.c_str(), -1, SQLITE_STATIC);
                sqlite3_step(insert);
                // Needed before the statement can be bound and run again; the old bindings stay
                // until the next row overwrites them.
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        // Must precede the close, as sqlite3_close refuses a connection with unfinalized
        // statements.
        sqlite3_finalize(insert);
        // Closing may checkpoint the log, so it is kept out of the time.
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReceived);
}

// One transaction for all rows: the lower end of what the commits cost.
void BM_PeerPlainInserts(benchmark::State& state) { plainInserts(state, kReceived); }
BENCHMARK(BM_PeerPlainInserts)->Unit(benchmark::kMillisecond);

// Commits as often as the store benchmark does, which makes it the closer comparison.
void BM_PeerPlainInsertsCommittedPerReply(benchmark::State& state) { plainInserts(state, kReply); }
BENCHMARK(BM_PeerPlainInsertsCommittedPerReply)->Unit(benchmark::kMillisecond);

// A session of 100,000 messages among 10,000 of another session.
struct FullSession {
    // The directory member is constructed before this body runs, so the data path is already set
    // when the store opens.
    FullSession() {
        DeviceDBHelper::sharedInstance().openDataBasePath("full");
        auto messages = receivedMessages(kSessionSize, "f");
        for (auto& message : messages) message->sessionId = "member01";
        // These fall into member0 to member19, 500 each. None joins the measured session, since
        // member1 and member01 are different ids.
        auto others = receivedMessages(10000, "o");
        DeviceDBHelper::sharedInstance().addMessages(messages);
        DeviceDBHelper::sharedInstance().addMessages(others);
    }
    DataDirectory directory;
};

void BM_ReadNewestPage(benchmark::State& state) {
    FullSession session;
    for (auto _ : state) {
        auto page = DeviceDBHelper::sharedInstance().getLatestHundredMessageOfSessionId("member01", 100);
        benchmark::DoNotOptimize(page.data());
        // A short page would make the reading look faster than it is, so it fails the run.
        if (page.size() != 100) state.SkipWithError("short page");
    }
    DeviceDBHelper::sharedInstance().close();
}
BENCHMARK(BM_ReadNewestPage)->Unit(benchmark::kMicrosecond);

// The same page with one plain select, every column read.
void BM_PeerPlainSelect(benchmark::State& state) {
    FullSession session;
    // The store has written the file and lets go of it here; the peer then reads the same rows and
    // indexes through a connection of its own.
    DeviceDBHelper::sharedInstance().close();
    sqlite3* db = nullptr;
    sqlite3_open(IMMsgDBAccess::databasePathOf("full").c_str(), &db);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT * FROM im_message WHERE sessionId = ? AND createdTime < ? ORDER BY createdTime DESC "
                       "LIMIT 100",
                       -1, &select, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(select, 1, "member01", -1, SQLITE_STATIC);
        // The largest 64-bit value leaves the time condition in the query without effect, so the
        // page starts at the newest message.
        sqlite3_bind_int64(select, 2, INT64_MAX);
        std::size_t bytes = 0;
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            ++rows;
            // Asking for the length makes SQLite fetch each column, and convert integers to text,
            // so a row is not merely stepped over. The sum keeps the work from being optimised
            // away.
            for (int column = 0; column < sqlite3_column_count(select); ++column)
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, column));
        }
        // Ends the read and readies the statement for the next iteration.
        sqlite3_reset(select);
        benchmark::DoNotOptimize(bytes);
        if (rows != 100) state.SkipWithError("short page");
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
}
BENCHMARK(BM_PeerPlainSelect)->Unit(benchmark::kMicrosecond);

}  // namespace
