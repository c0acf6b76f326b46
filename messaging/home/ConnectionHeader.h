#pragma once
// The pink line over a conversation list (the members tab's and the IM
// console's) while the IM service is not connected.

#include <memory>

namespace platform {
class UIView;
}

namespace connectionheader {

// "连接中..." for state 0, "无法连接到服务器" with the failed mark for 1;
// state 2 (connected) has no line: null.
std::shared_ptr<platform::UIView> forState(int state);

}  // namespace connectionheader
