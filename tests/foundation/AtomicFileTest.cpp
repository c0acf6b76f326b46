// Temporary files that a killed writer leaves beside a store's file: the
// stores remove them as they start, and keep those of writers still running.

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/KeychainStore.h"
#include "platform/foundation/NSUserDefaults.h"
#include "tests/foundation/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <functional>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The id of a process that has ended.
pid_t endedProcess() {
    // The child leaves through _exit() so that it runs none of the test program's exit handlers.
    // Waiting for it matters too: until it is reaped, its id still belongs to a process.
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST(AtomicFileTest, StoresRemoveTheTemporaryFilesOfKilledWritersAsTheyStart) {
    foundation_test::DataDirectory dir;
    const pid_t ended = endedProcess();
    struct Store {
        const char* name;
        std::function<fs::path()> start;  // reads the store again; its file
    };
    const Store stores[] = {
        {"secure store",
         [] {
             KeychainStore::shared().reload();
             return KeychainStore::shared().filePath();
         }},
        {"user defaults",
         [] {
             NSUserDefaults::standardUserDefaults().reload();
             return NSUserDefaults::standardUserDefaults().filePath();
         }},
    };
    for (const auto& store : stores) {
        SCOPED_TRACE(store.name);
        const fs::path file = store.start();
        ASSERT_TRUE(writeFileAtomically(file, "{}", 0600));
        // Builds the name of a writer's temporary file: the store's file name, then ".tmp-", the
        // writer's process id and a sequence number.
        auto leftover = [&](pid_t writer, int sequence) {
            fs::path path = file;
            path += ".tmp-" + std::to_string(writer) + "-" + std::to_string(sequence);
            std::ofstream(path) << R"({"items":[{"secret":"c2VjcmV0"}]})";
            return path;
        };
        const fs::path ofEnded = leftover(ended, 3);
        // This process is running, yet its file must go: a store that is only starting has no
        // write under way, so the file is left from an earlier process with the same id.
        const fs::path ofThisProcess = leftover(::getpid(), 0);
        // The parent runs for as long as the test does, so its id is that of a live writer.
        const fs::path ofRunning = leftover(::getppid(), 1);
        // Contains ".tmp-" but does not begin with the store's file name, so it is not the store's
        // to remove.
        const fs::path unrelated = file.parent_path() / "notes.tmp-draft";
        std::ofstream(unrelated) << "kept";

        // The first start only gave the path; this one meets the leftovers.
        store.start();
        EXPECT_FALSE(fs::exists(ofEnded));
        EXPECT_FALSE(fs::exists(ofThisProcess));
        EXPECT_TRUE(fs::exists(ofRunning)) << "a writer that still runs keeps its file";
        EXPECT_TRUE(fs::exists(unrelated));
        EXPECT_TRUE(fs::exists(file));
    }
}

}  // namespace
