#include "platform/net/Reachability.h"

namespace platform {

std::shared_ptr<Reachability> Reachability::shared() {
    static const auto instance = std::make_shared<Reachability>();
    return instance;
}

}  // namespace platform
