/*
 * Turns a long press on a bubble into a copy/delete menu and carries out the choice on the message
 * list. The press handler finds the cell under the finger, stores its index path and raises the
 * shared menu; the item callbacks later take that stored path and look the message up again by
 * row. List and playback are held weakly, so an action that arrives after the list is gone does
 * nothing.
 */
#include "messaging/chat/ChatMessageMenu.h"

#include "clientlib/RVMessage.h"
#include "messaging/chat/ChatMessageFlags.h"
#include "messaging/chat/ChatMessageList.h"
#include "messaging/chat/VoicePlayback.h"
#include "messaging/chat/cells/ChatViewCell.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIMenuController.h"
#include "platform/ui/UIPasteboard.h"

ChatMessageMenu::ChatMessageMenu(std::weak_ptr<ChatMessageList> list, std::weak_ptr<VoicePlayback> playback)
    : list_(std::move(list)), playback_(std::move(playback)) {
    VELTRONA_ASSERT_MAIN_THREAD();
}

void ChatMessageMenu::cellHandleLongPress(platform::UIGestureRecognizer& recognizer) {
    auto list = list_.lock();
    // A long press reports several states as it goes on; acting on Began alone raises the menu
    // once per press.
    if (recognizer.state() != platform::UIGestureRecognizerState::Began || !list) return;
    const auto& table = list->tableView();
    const auto point = recognizer.locationInView(table);
    for (const auto& visible : table->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<ChatViewCell>(visible);
        if (!cell || !cell->frame().contains(point) || !cell->bubbleView() || !cell->displayMessage()) continue;
        auto indexPath = table->indexPathForCell(*cell);
        if (!indexPath) return;
        cell->becomeFirstResponder();
        // The row must be stored before the menu shows, because the item callbacks get no argument
        // telling them which message was pressed.
        longPressIndexPath_ = indexPath;
        const auto& body = cell->displayMessage()->messageBody;
        showMenuViewController(cell->bubbleView(), body ? static_cast<int>(body->messageBodyType()) : 0);
        return;
    }
}

void ChatMessageMenu::showMenuViewController(const std::shared_ptr<platform::UIView>& view, int messageType) {
    std::weak_ptr<ChatMessageMenu> weak = weak_from_this();
    // The items are built on the first call and reused. They capture a weak pointer because this
    // object owns them, and a strong one would form a cycle that keeps it alive.
    if (!copyMenuItem_) {
        copyMenuItem_ = std::make_shared<platform::UIMenuItem>("复制", [weak] {
            if (auto menu = weak.lock()) menu->copyMenuAction();
        });
        deleteMenuItem_ = std::make_shared<platform::UIMenuItem>("删除", [weak] {
            if (auto menu = weak.lock()) menu->deleteMenuAction();
        });
    }
    auto& menu = platform::UIMenuController::sharedMenuController();
    if (messageType == static_cast<int>(RVMessageBodyType::Text))
        menu.setMenuItems({copyMenuItem_, deleteMenuItem_});
    else
        menu.setMenuItems({deleteMenuItem_});
    // A view's frame is expressed in its superview's coordinates, so the rect is paired with the
    // superview; the bubble itself stands in only when it has none.
    auto superview = view->superview();
    menu.setTargetRect(view->frame(), superview ? superview : view);
    menu.setMenuVisible(true, true);
}

void ChatMessageMenu::copyMenuAction() {
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    // Taking the row out leaves the member empty, so a second call without a new press stops at
    // the check below. The bounds test covers a list that has shrunk while the menu was up.
    auto row = std::exchange(longPressIndexPath_, std::nullopt);
    auto list = list_.lock();
    if (!row || !list || row->row >= static_cast<int>(list->messageArray().size())) return;
    const auto& message = list->messageArray()[row->row];
    // The load-more row's pointer is empty and other bodies fail the cast; both leave the
    // pasteboard untouched.
    if (auto text = message ? std::dynamic_pointer_cast<RVTextMessageBody>(message->messageBody) : nullptr)
        platform::UIPasteboard::generalPasteboard().setString(text->text);
}

void ChatMessageMenu::deleteMenuAction() {
    platform::UIMenuController::sharedMenuController().setMenuItems({});
    auto row = std::exchange(longPressIndexPath_, std::nullopt);
    auto list = list_.lock();
    if (!row || !list || row->row >= static_cast<int>(list->messageArray().size())) return;
    const auto& message = list->messageArray()[row->row];
    if (!message) return;
    // Playback stops while the message is still in the list; deleteRow takes it away afterwards.
    if (chatflags::isPlaying(message))
        if (auto playback = playback_.lock()) playback->stop();
    list->deleteRow(row->row);
}

void ChatMessageMenu::hide() {
    auto& menu = platform::UIMenuController::sharedMenuController();
    if (menu.isMenuVisible()) menu.setMenuVisible(false, false);
}
