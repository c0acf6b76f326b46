/*
 * Stands in for the community service by storing the arguments of each call in vectors and
 * returning fixed results. Sign-in and follow share one path: the argument is stored first, then
 * answerLater queues the completion on the main loop. A caller therefore gets its answer after
 * login or follow has returned, not from inside the call.
 */
#include "app/services/RecordingCommunityService.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UINavigationController.h"

namespace {

// The fourth tab while there is no community feed.
class CommunityPlaceholderVC : public platform::UIViewController {
public:
    // The title colour is set only if the controller already sits in a navigation controller when
    // its view loads; the title and label are set either way.
    void viewDidLoad() override {
        // Light on the tab's dark bar, as every tab's title.
        if (auto navigation = navigationController())
            navigation->navigationBar()->titleColor = platform::UIColor::whiteColor();
        setTitle("社区");
        auto label = std::make_shared<platform::UILabel>();
        label->setText(RecordingCommunityService::kUnavailable);
        label->constraints().centerX(view()->centerXAnchor()).centerY(view()->centerYAnchor());
        view()->addSubview(label);
    }
};

// The closure holds its own copy of the completion, since the reference may be dead by the time
// the loop runs it. An empty completion is dropped here because calling an empty std::function
// throws.
void answerLater(const CommunityService::Completion& completion) {
    if (!completion) return;
    platform::MainLoop::shared().post([completion] { completion(RecordingCommunityService::kUnavailable); });
}

}  // namespace

void RecordingCommunityService::startMessageManager(
    const std::optional<platform::PlistValue::Dictionary>& launchOptions) {
    // A start without options still adds an entry, an empty optional, so the vector's size counts
    // the starts.
    starts_.push_back(launchOptions);
}

void RecordingCommunityService::login(const CommunityUserAccount& account, Completion completion) {
    logins_.push_back(account);
    answerLater(completion);
}

void RecordingCommunityService::follow(const std::string& userId, Completion completion) {
    follows_.push_back(userId);
    answerLater(completion);
}

std::shared_ptr<platform::UIViewController> RecordingCommunityService::feedViewController() {
    return std::make_shared<CommunityPlaceholderVC>();
}
