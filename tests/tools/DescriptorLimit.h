#pragma once
// The process's descriptor limit lowered for a scope: to so many above the
// descriptors open now, and optionally with all of them but one taken, so
// that the next accept of a server in the process fails for want of one.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace sandboxtest {

class DescriptorLimit {
public:
    enum class Take { None, AllButOne };

    explicit DescriptorLimit(rlim_t spare, Take take = Take::None) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlim_t open = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
        rlimit lowered = saved_;
        lowered.rlim_cur = open + spare;
        setrlimit(RLIMIT_NOFILE, &lowered);
        if (take == Take::None) return;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
        if (!taken_.empty()) {
            ::close(taken_.back());
            taken_.pop_back();
        }
    }
    ~DescriptorLimit() {
        for (int fd : taken_) ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit saved_{};
    std::vector<int> taken_;
};

}  // namespace sandboxtest
