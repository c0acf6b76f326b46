#pragma once
// The threads this process runs now, for tests that check that work leaves
// no thread behind or starts none before it is needed.

#include <dirent.h>

#include <cstddef>

namespace testsupport {

inline std::size_t threadsOfThisProcess() {
    std::size_t count = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.' ? 1 : 0;
    closedir(tasks);
    return count;
}

}  // namespace testsupport
