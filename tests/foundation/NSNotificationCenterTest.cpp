/*
 * Checks that notifications reach the right observers, in order, on the posting thread, and that
 * observers may be added, removed or posted to while a post is under way. Blocks registered with
 * the shared center append to the fixture's list of calls, which the tests compare after posting.
 * The comparison can follow at once because a post returns only after its blocks have run.
 * Observers added through the fixture's helper are removed in TearDown; tests that go to the
 * center directly remove their own.
 */
#include "platform/foundation/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class NSNotificationCenterTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The center outlives the test while the blocks refer to the fixture and to locals of the
        // test, so none may stay registered. Tokens already removed by a test are harmless here,
        // as a second removal does nothing.
        for (auto token : tokens) center.removeObserver(token);
    }
    NotificationObserverToken observe(const std::string& name, NSNotificationCenter::Block block) {
        tokens.push_back(center.addObserverForName(name, std::move(block)));
        return tokens.back();
    }

    NSNotificationCenter& center = NSNotificationCenter::defaultCenter();
    std::vector<NotificationObserverToken> tokens;
    std::vector<std::string> calls;
};

TEST_F(NSNotificationCenterTest, DeliversByNameInRegistrationOrderWithUserInfo) {
    observe("KNOTIFICATION_onMesssageChanged", [&](const NSNotification& n) {
        // The lookup gives a pointer, null when the key is missing or holds another type.
        const std::string* session = n.value<std::string>("sessionId");
        calls.push_back("first:" + (session ? *session : std::string("?")));
        EXPECT_EQ(n.value<int>("sessionId"), nullptr);  // wrong type reads as nothing
        EXPECT_EQ(n.value<std::string>("missing"), nullptr);
    });
    observe("other", [&](const NSNotification&) { calls.push_back("other"); });
    observe("KNOTIFICATION_onMesssageChanged",
            [&](const NSNotification& n) { calls.push_back("second:" + std::to_string(*n.value<int>("count"))); });
    // The empty second argument means no object. The session id is wrapped in std::string so that
    // it has the type the observer asks for.
    center.postNotificationName("KNOTIFICATION_onMesssageChanged", {},
                                {{"sessionId", std::string("s-1")}, {"count", 2}});
    EXPECT_EQ(calls, (std::vector<std::string>{"first:s-1", "second:2"}));
    center.postNotificationName("nobody-listens");
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(NSNotificationCenterTest, CarriesAnObject) {
    struct Message {
        std::string text;
    };
    auto message = std::make_shared<Message>(Message{"hello"});
    std::shared_ptr<Message> seen;
    observe("KNOTIFICATION_onMesssageChanged", [&](const NSNotification& n) {
        EXPECT_EQ(n.objectAs<std::string>(), nullptr);
        // The object must be asked for by the type it was posted as, here the shared pointer and
        // not Message itself.
        if (auto object = n.objectAs<std::shared_ptr<Message>>()) seen = *object;
    });
    center.postNotificationName("KNOTIFICATION_onMesssageChanged", message);
    // Comparing the shared pointers shows that the observer got the same message, not a copy.
    EXPECT_EQ(seen, message);
    center.postNotificationName("KNOTIFICATION_onMesssageChanged");  // no object
    EXPECT_EQ(seen, message);
}

TEST_F(NSNotificationCenterTest, RemovesAllObserversOfAnOwner) {
    int screen = 0, other = 0;
    // An owner is known by its address alone, so any local variable will do.
    center.addObserver(&screen, "a", [&](const NSNotification&) { calls.push_back("screen-a"); });
    center.addObserver(&screen, "b", [&](const NSNotification&) { calls.push_back("screen-b"); });
    center.addObserver(&other, "a", [&](const NSNotification&) { calls.push_back("other-a"); });
    center.removeObserver(&screen);
    // The cast picks the overload that takes an owner rather than a token.
    center.removeObserver(static_cast<const void*>(nullptr));  // observers without an owner stay
    center.postNotificationName("a");
    center.postNotificationName("b");
    EXPECT_EQ(calls, std::vector<std::string>{"other-a"});
    // These observers are not in the fixture's token list, so TearDown would not remove them.
    center.removeObserver(&other);
    EXPECT_EQ(center.observerCount("a"), 0u);
}

TEST_F(NSNotificationCenterTest, RemovedObserverIsNotCalled) {
    auto token = observe("n", [&](const NSNotification&) { calls.push_back("a"); });
    center.removeObserver(token);
    center.removeObserver(token);                        // twice
    center.removeObserver(NotificationObserverToken());  // empty
    center.postNotificationName("n");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST_F(NSNotificationCenterTest, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    // Declared first so that the blocks can capture them by reference; both are filled in before
    // the first post.
    NotificationObserverToken self, later;
    self = observe("n", [&](const NSNotification&) {
        calls.push_back("self");
        center.removeObserver(self);
    });
    observe("n", [&](const NSNotification&) {
        calls.push_back("remover");
        center.removeObserver(later);
    });
    later = observe("n", [&](const NSNotification&) { calls.push_back("later"); });
    // In the first post the first block removes itself, and the second removes the third before
    // its turn comes. The second post therefore reaches only the remover, whose repeated removal
    // has no effect.
    center.postNotificationName("n");
    center.postNotificationName("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover", "remover"}));
}

TEST_F(NSNotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextPost) {
    bool added = false;
    observe("n", [&](const NSNotification&) {
        calls.push_back("outer");
        // Without the flag each post would register one more inner observer.
        if (!added) {
            added = true;
            observe("n", [&](const NSNotification&) { calls.push_back("inner"); });
        }
    });
    center.postNotificationName("n");
    EXPECT_EQ(calls, std::vector<std::string>{"outer"});
    center.postNotificationName("n");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "outer", "inner"}));
}

TEST_F(NSNotificationCenterTest, ObserverMayPostFromItsBlock) {
    observe("first", [&](const NSNotification&) {
        calls.push_back("first");
        // A center that held a plain lock while calling blocks would hang on this nested post.
        center.postNotificationName("second");
    });
    observe("second", [&](const NSNotification&) { calls.push_back("second"); });
    center.postNotificationName("first");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(NSNotificationCenterTest, DeliversOnThePostingThread) {
    std::thread::id seen;
    observe("n", [&](const NSNotification&) { seen = std::this_thread::get_id(); });
    std::thread poster([&] { center.postNotificationName("n"); });
    // The id is read before the join, because a joined thread no longer has one. The join also
    // makes the value written by the block visible here.
    std::thread::id posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(seen, posterId);
}

TEST_F(NSNotificationCenterTest, ConcurrentAddPostAndRemoveAreSafe) {
    // Atomic because blocks run on whichever thread posts, so several may count at once.
    std::atomic<int> delivered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Goes to the center directly, since the fixture's token list is not guarded
                // against use from several threads.
                auto token = center.addObserverForName("busy", [&](const NSNotification&) { ++delivered; });
                center.postNotificationName("busy");
                center.removeObserver(token);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads with 200 posts each give 800 deliveries at least. A post may also reach
    // observers that other threads have registered at that moment, so the total can be higher.
    EXPECT_GE(delivered.load(), 800);  // each thread sees at least its own observer
    EXPECT_EQ(center.observerCount("busy"), 0u);
}

}  // namespace
