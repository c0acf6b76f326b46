#pragma once
// The process's allocator policy. The application reads replies of several
// megabytes (a full drug-library update); by default glibc hands such blocks
// back to the system as soon as they are freed and maps them again for the
// next reply, and those page faults cost more than reading the reply. The
// application keeps freed memory for reuse instead.

namespace platform {

// Returns false when the allocator refused the setting.
bool keepFreedMemoryForReuse();

}  // namespace platform
