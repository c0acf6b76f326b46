/*
 * Replaces a file in one step by writing a uniquely named sibling and renaming it over the target,
 * and clears away siblings that dead processes left behind. temporaryName and writerOf are two
 * halves of one name format, so a change to one needs the same change in the other. The order of a
 * write is create, set mode, write, fsync, close, rename, then sync the directory; once the
 * sibling exists, a failure up to and including the rename removes it.
 */
#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {
// write may take only part of the data, so the loop goes on after the bytes already done; a call
// interrupted by a signal is tried again.
bool writeAll(int fd, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";

// <target>.tmp-<process id>-<sequence number>
fs::path temporaryName(const fs::path& target, unsigned sequence) {
    fs::path name = target;
    name += std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(sequence);
    return name;
}

// The process that wrote the temporary file, when the name is one.
std::optional<pid_t> writerOf(const std::string& name) {
    // The last mark counts, since the target's own name may contain one. "a.json.tmp-123-4" leaves
    // "123-4", which gives writer 123; "a.json.tmp-123" has no sequence number and gives nothing.
    auto mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos) return std::nullopt;
    std::string_view rest = std::string_view(name).substr(mark + kTemporaryMark.size());
    pid_t pid = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // Zero and negative numbers are refused because kill takes them as process groups, not as one
    // process.
    if (error != std::errc() || pid <= 0 || end == rest.data() + rest.size() || *end != '-') return std::nullopt;
    unsigned sequence = 0;
    auto [last, sequenceError] = std::from_chars(end + 1, rest.data() + rest.size(), sequence);
    if (sequenceError != std::errc() || last != rest.data() + rest.size()) return std::nullopt;
    return pid;
}

// Signal 0 only checks that the process exists; EPERM means that it does but may not be signalled
// from here.
bool isRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

void syncDirectory(const fs::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

bool createPrivateDirectories(const fs::path& dir) {
    if (dir.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    if (!createPrivateDirectories(dir.parent_path())) return false;
    // EEXIST covers another process or thread making the same level between the check above and
    // this call.
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool writeFileAtomically(const fs::path& target, const std::string& contents, mode_t mode) {
    static std::atomic<unsigned> counter{0};
    fs::path dir = target.parent_path();
    if (!createPrivateDirectories(dir)) return false;
    // A name of its own; one left behind by a crash is skipped, never reused.
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = temporaryName(target, counter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The umask may have taken bits away; the file gets exactly the mode asked for.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is a change to the directory, so that is flushed too. Its failure does not alter
    // the result, as the target is already replaced.
    syncDirectory(dir);
    return true;
}

void removeStaleTemporaryFiles(const fs::path& directory) {
    std::error_code ec;
    // A directory that does not exist sets ec and gives an empty range, so nothing happens.
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        auto writer = writerOf(entry.path().filename().string());
        if (!writer || (*writer != ::getpid() && isRunning(*writer))) continue;
        if (entry.is_regular_file(ec)) fs::remove(entry.path(), ec);
    }
}

std::optional<std::string> readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

}  // namespace platform
