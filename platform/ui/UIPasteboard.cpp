/*
 * Hands out the process's single pasteboard, which is built on the first call.
 */
#include "platform/ui/UIPasteboard.h"

#include "platform/foundation/ThreadCheck.h"

namespace platform {

UIPasteboard& UIPasteboard::generalPasteboard() {
    VELTRONA_ASSERT_MAIN_THREAD();
    static UIPasteboard pasteboard;
    return pasteboard;
}

}  // namespace platform
