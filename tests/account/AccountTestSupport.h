#pragma once
// A stage for the staff account's screens: a signed-in staff member of branch
// store 1001, a screen pushed on a navigation controller over a plain first
// screen, and a picture storage: a second fixture server that, like the
// storage, asks for no client certificate (POST /upload, pictures below it).

#include "tests/app/AppTestSupport.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"

#include <memory>
#include <string>

namespace accounttest {

testsupport::HTTPSFixtureServer& storage();

class AccountTest : public apptest::AppTest {
protected:
    void SetUp() override;
    std::string moreSettings() const override;

    // UserInfo of staff member 10005 ("李已审核") with the audit status.
    static void signIn(int auditStatus);
    // A new key window whose navigation controller (a tab's, under the
    // application's opaque bar) shows a first screen and then the screen, pushed.
    void show(const std::shared_ptr<platform::UIViewController>& screen);
    std::shared_ptr<platform::UINavigationController> navigation() const;
    std::shared_ptr<platform::UIViewController> top() const { return navigation()->topViewController(); }
    // Upload tokens granted for the patient; the storage takes pictures or refuses them (HTTP 500).
    static void storageTakesPictures(bool takes);
    // A small picture as the photo picker hands it over.
    static std::shared_ptr<platform::UIImage> picture();
    // Waits (without moving the clock) until the server has answered that many
    // more requests, the storage that many more, and their replies were handled.
    void finishRequests(std::size_t answers, std::size_t storageAnswers = 0);

    std::shared_ptr<platform::UIViewController> firstScreen;
    std::size_t storageAnsweredBefore = 0;
};

}  // namespace accounttest
