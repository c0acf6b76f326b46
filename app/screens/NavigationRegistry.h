#pragma once
// How one part of the application opens a screen of another without
// depending on it. Each feature library registers the makers of the screens
// that others open, under keys, in its own registerXxxScreens function; the
// application calls those once at start-up (launch/ApplicationScreens.cpp),
// before the first screen is shown. A feature that opens another feature's
// screen asks the registry for it by key and never includes that feature.
//
// The key of a screen is its class name ("AuditInfoVC"). A maker receives the
// arguments the opener passes (a property-list dictionary such as
// {"isQuickLogin": true}) and reads those it knows.
//
// The registry also holds the messaging feature's delegate of the IM facade,
// which the sign-in installs before each IM sign-in. Main thread only.

#include "clientlib/RVDevice.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

using ScreenArguments = platform::PlistValue::Dictionary;

// The keys of the screens that the application's shell itself opens: start-up,
// the main screen's tabs, the audit gate and quick use.
namespace screenkey {
inline constexpr std::string_view kStart = "RootVC";
inline constexpr std::string_view kGuide = "GuideVC";
inline constexpr std::string_view kHomeTab = "HomePageMainVC";
inline constexpr std::string_view kMembersTab = "HomeViewController";
inline constexpr std::string_view kKnowledgeTab = "KnowledgeMainVC";
inline constexpr std::string_view kMeTab = "MeMainVC";
inline constexpr std::string_view kAuditInfo = "AuditInfoVC";
// Takes {"isQuickLogin": bool}.
inline constexpr std::string_view kMemberEntry = "EnterMemberVC";
// The signed-in staff member's QR business card.
inline constexpr std::string_view kQrCard = "QrCodeVC";
// The current member's medication list, opened from the health profile.
inline constexpr std::string_view kMemberDrugList = "MemberDrugListVC";
// The member home; argument "memberUserName".
inline constexpr std::string_view kMemberHome = "MemberMainVC";
}  // namespace screenkey

class NavigationRegistry {
public:
    using Maker = std::function<std::shared_ptr<platform::UIViewController>(const ScreenArguments& arguments)>;

    static NavigationRegistry& shared();

    // Registers the maker under the key. Two makers for one key are a
    // mistake of the start-up: the second throws std::logic_error.
    void add(std::string_view key, Maker maker);
    // Registers the maker in place of the one under the key, if any: for
    // tests that stand their own screens in for the application's.
    void replace(std::string_view key, Maker maker);
    bool contains(std::string_view key) const;
    // A new screen of the key; none (and a logged error) when nothing is
    // registered under it.
    std::shared_ptr<platform::UIViewController> make(std::string_view key, const ScreenArguments& arguments = {}) const;
    // The same, for an opener that needs the screen's own class.
    template <class Screen>
    std::shared_ptr<Screen> makeAs(std::string_view key, const ScreenArguments& arguments = {}) const {
        return std::dynamic_pointer_cast<Screen>(make(key, arguments));
    }

    // The messaging delegate of the IM facade (held weakly).
    void setIMDelegate(std::weak_ptr<RVDeviceDelegate> delegate) { imDelegate_ = std::move(delegate); }
    std::weak_ptr<RVDeviceDelegate> imDelegate() const { return imDelegate_; }

    // Forgets every maker and the delegate (tests register again).
    void clear();

private:
    std::map<std::string, Maker, std::less<>> makers_;
    std::weak_ptr<RVDeviceDelegate> imDelegate_;
};
