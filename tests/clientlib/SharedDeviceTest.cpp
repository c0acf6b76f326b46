// Ending the shared facade on the way out: it waits for the device to be
// destroyed, which happens once work of a queue that still held it is
// done, and gives up after its limit when something keeps holding it.

#include "clientlib/RVDevice.h"
#include "platform/foundation/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

class StandInDevice : public RVDevice {
public:
    explicit StandInDevice(std::atomic<bool>& destroyed) : destroyed_(destroyed) {}
    ~StandInDevice() override { destroyed_ = true; }
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<std::uint8_t>&) override {}
    void setDelegate(std::weak_ptr<RVDeviceDelegate>) override {}
    void login(const RVLoginInfo&, Completion) override {}
    void logout(Completion) override {}
    void setPersonInfo(const RVPersonInfo&, PersonInfoCompletion) override {}
    void getPersonInfo(const std::string&, PersonInfoCompletion) override {}
    std::shared_ptr<RVMessageManagerImplement> messageManager() override { return nullptr; }
    std::shared_ptr<RVMeetingManager> meetingManager() override { return nullptr; }

private:
    std::atomic<bool>& destroyed_;
};

// A block of the queue holds the device until the gate opens.
void holdUntilOpened(platform::DispatchQueue& queue, std::shared_ptr<RVDevice> device,
                     std::shared_future<void> gate) {
    queue.async([held = std::move(device), gate] { gate.wait(); });
}

TEST(SharedDeviceTest, LettingGoWaitsUntilTheLastHolderIsDone) {
    std::atomic<bool> destroyed{false};
    auto device = std::make_shared<StandInDevice>(destroyed);
    const std::weak_ptr<RVDevice> watched = device;
    auto queue = platform::DispatchQueue::create("holder");
    std::promise<void> gate;
    holdUntilOpened(*queue, device, gate.get_future().share());
    // The gate opens only once the queue's block is the last holder, so
    // that the release happens while letGo waits.
    std::thread opener([&] {
        while (watched.use_count() > 1) std::this_thread::yield();
        gate.set_value();
    });
    // Generous: the wait ends as soon as the device is gone.
    EXPECT_TRUE(RVDevice::letGo(std::move(device), 10min));
    EXPECT_TRUE(destroyed);
    opener.join();
}

TEST(SharedDeviceTest, TheSharedInstanceEndsOnceItsQueueWorkLetItGo) {
    std::atomic<bool> destroyed{false};
    auto device = std::make_shared<StandInDevice>(destroyed);
    RVDevice::setSharedInstance(device);
    auto queue = platform::DispatchQueue::create("holder");
    std::promise<void> gate;
    holdUntilOpened(*queue, device, gate.get_future().share());
    device.reset();
    gate.set_value();
    RVDevice::shutdownSharedInstance();
    EXPECT_TRUE(destroyed);
    RVDevice::shutdownSharedInstance();  // nothing installed: returns at once
}

TEST(SharedDeviceTest, LettingGoGivesUpWhileSomethingStillHoldsTheDevice) {
    std::atomic<bool> destroyed{false};
    auto device = std::make_shared<StandInDevice>(destroyed);
    std::shared_ptr<RVDevice> keeper = device;
    EXPECT_FALSE(RVDevice::letGo(std::move(device), 1ms));
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(RVDevice::letGo(std::move(keeper), 0ms)) << "the last reference destroys it at once";
    EXPECT_TRUE(destroyed);
}

}  // namespace
