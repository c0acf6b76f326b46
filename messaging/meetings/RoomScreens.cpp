#include "messaging/meetings/RoomScreens.h"

#include "app/screens/NavigationRegistry.h"
#include "messaging/meetings/ChatRoomViewController.h"
#include "messaging/meetings/RoomListViewController.h"
#include "messaging/meetings/RoomSupport.h"
#include "platform/foundation/Log.h"

namespace {

std::string textOf(const ScreenArguments& arguments, const std::string& key) {
    auto it = arguments.find(key);
    auto text = it == arguments.end() ? nullptr : it->second.string();
    return text ? *text : std::string();
}

// A room entered as the screen opens: {"roomNo", "roomName", "creator"}
// enters that room; {"roomName", "keywords"} creates a room with them (open
// to all, kept when its creator leaves and when it is empty) and enters it.
std::shared_ptr<platform::UIViewController> enteredRoom(const ScreenArguments& arguments) {
    const std::string roomName = textOf(arguments, "roomName");
    if (roomName.empty()) {
        platform::Log::error("ChatRoomViewController: no room to enter");
        return nullptr;
    }
    auto room = std::make_shared<ChatRoomViewController>();
    room->navigationItem().hidesBackButton = true;
    room->roomname = roomName;
    room->isJoin = true;
    if (const std::string roomNo = textOf(arguments, "roomNo"); !roomNo.empty()) {
        room->curChatroomId = roomNo;
        room->isCreator = textOf(arguments, "creator") == rooms::signedInUser();
        room->joinChatroomInRoom(roomNo, std::nullopt);
    } else {
        room->isCreator = true;
        room->createChatroomWithChatroomName(roomName, "", 30, textOf(arguments, "keywords"), false, 2, false, true);
    }
    return room;
}

}  // namespace

void registerRoomScreens(NavigationRegistry& registry) {
    registry.add("RoomListViewController",
                 [](const ScreenArguments&) { return std::make_shared<RoomListViewController>(); });
    registry.add("ChatRoomViewController", enteredRoom);
}
