/*
 * Chooses a simulated user's next command from what the window shows now, and returns it as text
 * without performing it. Both public choices start from touchables(), the items a finger reaches
 * and that take taps; nextCommand() picks among them by chance, wayBack() by fixed lists of button
 * titles. A command names its control by the text shown if that leads back to the same control,
 * else by its number. All chance comes from random_, so the seed and the screens met decide the
 * sequence.
 */
#include "tests/support/app/RandomUser.h"

#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TouchReach.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIWindow.h"

#include <array>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

using namespace platform;

// An item of the numbered screen that a finger reaches and that takes taps.
struct Touchable {
    int number = 0;
    std::shared_ptr<UIView> view;
    std::string text;
};

std::vector<Touchable> touchables(const ScreenDriver& driver) {
    std::vector<Touchable> found;
    auto window = driver.window();
    if (!window) return found;
    // Laid out first, so that the numbering and the reach are judged on current positions.
    window->layoutIfNeeded();
    for (const auto& item : ScreenRenderer::numberedItems(*window)) {
        if (!TouchReach::of(*item.view, *window).reachable()) continue;
        try {
            if (!driver.takesTaps(item.view)) continue;
        } catch (const ScreenDriverError&) {
            continue;  // a disabled control
        }
        found.push_back({item.number, item.view, item.text});
    }
    return found;
}

// A label inside a button counts as the button, in either direction; two siblings do not match.
bool sameControl(const UIView& one, const UIView& other) {
    return &one == &other || one.isDescendantOfView(other) || other.isDescendantOfView(one);
}

template <typename T>
bool within(std::shared_ptr<UIView> view) {
    for (auto current = std::move(view); current; current = current->superview()) {
        if (std::dynamic_pointer_cast<T>(current)) return true;
    }
    return false;
}

// The command on the view by the text it shows, when the text leads a finger
// to the same control (as the nth of several when nth is allowed); else empty.
std::string byText(const ScreenDriver& driver, const std::string& verb, const UIView& view, const std::string& text,
                   bool nthAllowed) {
    // A quote or a line break would end the quoted name or the command early.
    if (text.empty() || text.find_first_of("\"\n") != std::string::npos) return {};
    std::vector<std::shared_ptr<UIView>> all;
    try {
        all = driver.findAllTappable(text);
    } catch (const ScreenDriverError&) {
        return {};
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!sameControl(*all[i], view)) continue;
        const std::string named = verb + " \"" + text + "\"";
        if (all.size() == 1) return named;
        // Positions count from 1: if three controls show "OK" and the view is the second, a tap
        // becomes: tap "OK" 2. Where no position is allowed, the empty result makes command() use
        // the item's number.
        return nthAllowed ? named + " " + std::to_string(i + 1) : std::string{};
    }
    return {};
}

std::string command(const ScreenDriver& driver, const std::string& verb, const Touchable& item, bool nthAllowed) {
    std::string named = byText(driver, verb, *item.view, item.text, nthAllowed);
    return named.empty() ? verb + " " + std::to_string(item.number) : named;
}

// Whether the navigation bar's way back (its left item, else its back
// button) is among the items within reach.
bool backOffered(const std::vector<Touchable>& found) {
    for (const auto& item : found) {
        for (auto view = item.view; view; view = view->superview()) {
            auto bar = std::dynamic_pointer_cast<UINavigationBar>(view);
            if (!bar) continue;
            // The back button is considered only when the bar has no left item.
            std::shared_ptr<UIView> way = bar->leftItemView();
            if (!way) way = bar->backButton();
            if (way && sameControl(*item.view, *way)) return true;
            // Only the nearest bar above the item decides.
            break;
        }
    }
    return false;
}

bool editing() {
    auto responder = UIResponder::currentFirstResponder();
    return std::dynamic_pointer_cast<UITextField>(responder) || std::dynamic_pointer_cast<UITextView>(responder);
}

bool takesText(const UIView& view) {
    if (dynamic_cast<const UITextField*>(&view)) return true;
    auto text = dynamic_cast<const UITextView*>(&view);
    return text && text->isEditable();
}

// What a user types: numbers (a member's), names, notes, signs, a long text.
const std::array<std::string, 12> kTexts = {
    "13900000001",
    "陈一",
    "123",
    "0",
    "血压偏高，注意休息",
    "abc",
    "😀👍",
    "-1",
    "99999999999999999999",
    "'; DROP TABLE members; --",
    "%s%n%d",
    "很长的备注很长的备注很长的备注很长的备注很长的备注很长的备注很长的备注很长的备注很长的备注很长的备注"};

constexpr std::array<int, 5> kScrolls = {-600, -300, 300, 600, 1200};

}  // namespace

RandomUser::RandomUser(std::uint64_t seed, std::filesystem::path photo) : random_(seed), photo_(std::move(photo)) {}

// Gives 0 to bound - 1. The bound must be above zero, as the remainder by zero is undefined;
// callers check that a list is not empty before drawing from it.
int RandomUser::below(int bound) { return static_cast<int>(random_() % static_cast<std::uint64_t>(bound)); }

std::string RandomUser::nextCommand(const ScreenDriver& driver) {
    const auto found = touchables(driver);
    // A missing window also gives an empty list, so the window used below is not null.
    if (found.empty()) return "wait 1";
    auto window = driver.window();
    // The draw is made only with an image picker on top, and then picks the photo 40 times in 100.
    if (std::dynamic_pointer_cast<UIImagePickerController>(window->topViewController()) && below(100) < 40) {
        return "pickimage \"" + photo_.string() + "\"";
    }
    // The lists may overlap: a text field inside a scroll view is in both.
    std::vector<const Touchable*> fields, scrollables, tabs;
    for (const auto& item : found) {
        if (takesText(*item.view)) fields.push_back(&item);
        if (within<UIScrollView>(item.view)) scrollables.push_back(&item);
        if (within<UITabBar>(item.view)) tabs.push_back(&item);
    }
    auto any = [this](const std::vector<const Touchable*>& items) -> const Touchable& {
        return *items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    };
    // One roll serves all the ranges below, and a range whose condition fails passes the roll on
    // to the next test that fits. A roll of 5 means back; with no way back but a text field in
    // reach, it types instead. Rolls of 45 and above tap an item.
    const int roll = below(100);
    if (roll < 8 && backOffered(found)) return "back";
    if (roll < 18 && !fields.empty()) {
        const std::string& text = kTexts[static_cast<std::size_t>(below(kTexts.size()))];
        return "type " + std::to_string(any(fields).number) + " " + text;
    }
    if (roll < 21 && editing()) return "return";
    if (roll < 29 && !scrollables.empty()) {
        const int points = kScrolls[static_cast<std::size_t>(below(kScrolls.size()))];
        return "scroll " + std::to_string(any(scrollables).number) + " " + std::to_string(points);
    }
    // Drawn before the roll is looked at again, so a wait or a tab tap uses up this number too;
    // moving the line would change the commands a seed gives.
    const Touchable& item = found[static_cast<std::size_t>(below(static_cast<int>(found.size())))];
    // Long presses are given no position, so one of several controls with the same text goes by
    // its number.
    if (roll < 33) return command(driver, "longpress", item, false);
    if (roll < 37) return below(2) == 0 ? "wait 1" : "wait 3";
    if (roll < 45 && !tabs.empty()) return command(driver, "tap", any(tabs), true);
    // The item is the whole control, so a segment is chosen by its title. If that title does not
    // lead back to this control, the plain tap below is used.
    auto segments = std::dynamic_pointer_cast<UISegmentedControl>(item.view);
    if (segments && segments->numberOfSegments() > 0) {
        const std::string title = segments->titleForSegmentAtIndex(below(segments->numberOfSegments()));
        std::string named = byText(driver, "tap", *segments, title, true);
        if (!named.empty()) return named;
    }
    return command(driver, "tap", item, true);
}

std::string RandomUser::wayBack(const ScreenDriver& driver, bool askedByBack) {
    const auto found = touchables(driver);
    // With nothing in reach there is no item to tap, so back is the answer even though no bar
    // offers it.
    if (found.empty()) return "back";
    if (backOffered(found)) return "back";
    // What a back brought up asks whether to leave: the user leaves. Anything
    // else on top is closed, its cancel first.
    static const std::array<std::string, 13> kLeaving = {"确定", "是",       "退出",     "离开", "不保存",
                                                         "好的", "知道了",   "我知道了", "完成", "关闭",
                                                         "返回", "体验一下", "立即体验"};
    static const std::array<std::string, 13> kClosing = {"取消",     "关闭",     "返回",    "否",   "知道了",
                                                         "我知道了", "好的",     "确定",    "完成", "不保存",
                                                         "退出",     "体验一下", "立即体验"};
    // The order of the titles counts before the position on screen: with both "取消" and "确定"
    // showing, closing taps "取消" and leaving taps "确定".
    for (const std::string& way : askedByBack ? kLeaving : kClosing) {
        // The one on top: an alert's button lies after the screen's items.
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            // The whole text must match, so a longer sentence containing the word is passed over.
            if (it->text == way) return command(driver, "tap", *it, true);
        }
    }
    // A menu without a title of those: one of its choices, the topmost item.
    return command(driver, "tap", found.back(), true);
}

}  // namespace testsupport
