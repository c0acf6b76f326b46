/*
 * Lays out the buttons under the chat toolbar and carries out their taps. A tap locks the weakly
 * held screen and either opens a picker, pushes another screen, or hands over to the navigation
 * bar or the mass sender. A picker's result comes back through the delegate methods, which close
 * the picker, sort the result by media type and pass a prepared file to the screen's sender. If
 * the screen has gone in the meantime, nothing is sent.
 */
#include "messaging/chat/ChatMorePanel.h"

#include "app/screens/NavigationRegistry.h"
#include "clientlib/RVMessage.h"
#include "messaging/DemoGlobalClass.h"
#include "messaging/PatientModel.h"
#include "messaging/chat/ChatNavigationBar.h"
#include "messaging/chat/ChatSender.h"
#include "messaging/chat/ChatSupport.h"
#include "messaging/chat/ChatToolbar.h"
#include "messaging/chat/ChatViewController.h"
#include "messaging/chat/MassSender.h"
#include "messaging/chat/media/ChatMediaPreparation.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <filesystem>

namespace {

// One button: the image's base name (the highlighted image adds "_on"), the title used for both
// label and accessibility, and the member function a tap runs.
struct PanelEntry {
    const char* image;
    const char* title;
    void (ChatMorePanel::*action)();
};

// The order matters: build() skips the first four entries for the mass modes by position, so an
// entry added or moved among them changes what those modes show.
const PanelEntry kChatPanel[] = {
    {"bt_zp", "图片", &ChatMorePanel::pictureBtnTap},
    {"bt_pz", "拍摄", &ChatMorePanel::cameraBtnTap},
    {"bt_zp", "文件", &ChatMorePanel::fileBtnTap},
    {"bt_yyth", "电话回访", &ChatMorePanel::videoCallBtnTap},
    {"bt_hjzx", "患教中心", &ChatMorePanel::huanjiaoBtnTap},
    {"bt_kjhf", "营养方案", &ChatMorePanel::yingyangBtnTap},
    {"bt_yytx", "用药提醒", &ChatMorePanel::useDragBtnTap},
    {"bt_cltx", "测量提醒", &ChatMorePanel::celiangBtnTap},
};

std::string lastComponent(const std::filesystem::path& path) { return path.filename().string(); }

}  // namespace

ChatMorePanel::ChatMorePanel(ChatMode mode, std::weak_ptr<ChatViewController> screen)
    : mode_(std::move(mode)), screen_(std::move(screen)) {
    VELTRONA_ASSERT_MAIN_THREAD();
}

// Places the panel 43 points down in the container, 203 high and as wide as the container. The
// caller gets the panel even when it holds no buttons.
std::shared_ptr<platform::UIView> ChatMorePanel::build(platform::UIView& container) {
    auto panel = std::make_shared<platform::UIView>(platform::CGRect{0, 43, container.frame().width(), 203});
    panel->setBackgroundColor(chat::grey(0.96));
    container.addSubview(panel);
    std::vector<PanelEntry> entries;
    const auto account = DemoGlobalClass::sharedInstance().userName();
    // For the user's own account or an id starting with "g" the panel stays empty, but it has
    // already been added, so its background still fills the space. This test comes before the mass
    // test.
    if ((account && mode_.sessionId == *account) || mode_.sessionId.starts_with("g")) return panel;
    if (mode_.isMass())
        entries.assign(std::begin(kChatPanel) + 4, std::end(kChatPanel));
    else
        entries.assign(std::begin(kChatPanel), std::end(kChatPanel));
    std::weak_ptr<ChatMorePanel> weak = weak_from_this();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Four buttons to a row, 80 points apart. Entry 5 has 5 % 4 = 1, so x = 25 + 80 = 105, and
        // y = 82 for the second row. The mass modes have four entries and fill only the first row.
        const double x = 25 + 80.0 * static_cast<double>(i % 4);
        const double y = i < 4 ? 10 : 82;
        auto button = std::make_shared<platform::UIButton>();
        button->setFrame({x, y, 50, 50});
        button->setImage(platform::UIImage::imageNamed(entries[i].image));
        button->setImage(platform::UIImage::imageNamed(std::string(entries[i].image) + "_on"),
                         platform::UIControlState::Highlighted);
        button->setAccessibilityLabel(entries[i].title);
        // The action is copied into the callback because entries is a local that ends with
        // build(). The weak pointer keeps a button from holding this object alive.
        button->addTarget(platform::UIControlEvents::TouchUpInside, [weak, action = entries[i].action] {
            if (auto panel = weak.lock()) ((*panel).*action)();
        });
        panel->addSubview(button);
        // Entry 4 gets a label 70 wide instead of 50. Starting at 15, its centre is 15 + 35 = 50,
        // the same as its button's, 25 + 25 = 50.
        auto label = std::make_shared<platform::UILabel>(i == 4 ? platform::CGRect{15, y + 55, 70, 15}
                                                                : platform::CGRect{x, y + 55, 50, 15});
        label->setFont(platform::UIFont::systemFontOfSize(12));
        label->setTextAlignment(platform::NSTextAlignment::Center);
        label->setText(entries[i].title);
        panel->addSubview(label);
    }
    return panel;
}

void ChatMorePanel::endOperation() {
    if (auto screen = screen_.lock()) screen->toolbar()->endOperation();
}

// Shared by the picture, camera and file buttons, which differ in source and media types. This
// object becomes the picker's delegate, so the result returns to didFinishPickingMediaWithInfo or
// the cancel method.
void ChatMorePanel::presentPicker(platform::UIImagePickerControllerSourceType source,
                                  std::vector<std::string> mediaTypes) {
    auto screen = screen_.lock();
    if (!screen) return;
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->sourceType = source;
    picker->mediaTypes = std::move(mediaTypes);
    // In seconds: a recording made in the picker is limited to half a minute.
    picker->videoMaximumDuration = 30;
    picker->setDelegate(std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(shared_from_this()));
    // The picker is shown with the default status bar style; both delegate methods put the light
    // style back, so any new way of closing the picker has to do the same.
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::Default);
    screen->presentViewController(picker, true);
}

void ChatMorePanel::pictureBtnTap() {
    endOperation();
    presentPicker(platform::UIImagePickerControllerSourceType::PhotoLibrary, {platform::kUTTypeImage});
}

void ChatMorePanel::cameraBtnTap() {
    endOperation();
    // Asked before the picker is made, because UIKit raises an exception when a picker is given a
    // source the device lacks.
    if (!platform::UIImagePickerController::isSourceTypeAvailable(
            platform::UIImagePickerControllerSourceType::Camera)) {
        std::make_shared<platform::UIAlertView>("提示", "设备不支持摄像头", nullptr, "确定")->show();
        return;
    }
    presentPicker(platform::UIImagePickerControllerSourceType::Camera,
                  {platform::kUTTypeImage, platform::kUTTypeMovie});
}

// Any file of the library goes as a file message.
void ChatMorePanel::fileBtnTap() {
    endOperation();
    presentPicker(platform::UIImagePickerControllerSourceType::PhotoLibrary, {platform::kUTTypeData});
}

void ChatMorePanel::videoCallBtnTap() {
    endOperation();
    if (auto screen = screen_.lock()) screen->navigationBar()->toCallUser();
}

void ChatMorePanel::huanjiaoBtnTap() {
    endOperation();
    auto screen = screen_.lock();
    if (!screen) return;
    if (mode_.isMass()) {
        // The mass modes have no single member to pass, so the article centre is opened without
        // arguments and the "HJ" tag is set on the shared patient model before the push.
        PatientModel::getInstance().setHjTag("HJ");
        screen->pushScreen(NavigationRegistry::shared().make("HuanjiaoCenterVC"));
    } else {
        screen->pushScreen(NavigationRegistry::shared().make("HuanjiaoCenterVC", {{"member", mode_.tempD}}));
    }
}

// Goes straight to the mass sender, in a member's chat as well as in the mass modes.
void ChatMorePanel::yingyangBtnTap() {
    if (auto screen = screen_.lock()) screen->massSender()->sendNutritionPlan();
}

void ChatMorePanel::useDragBtnTap() { openReminders("用药提醒"); }

void ChatMorePanel::celiangBtnTap() { openReminders("测量提醒"); }

// Both reminder buttons open the same screen and differ only in the title. A mass mode passes the
// title alone; a member's chat passes the member with the title inside it.
void ChatMorePanel::openReminders(const std::string& title) {
    endOperation();
    auto screen = screen_.lock();
    if (!screen) return;
    if (mode_.isMass()) {
        screen->pushScreen(NavigationRegistry::shared().make("RemindMsgVC", {{"title", title}}));
    } else {
        // A copy, since mode_ is const and must keep the dictionary the screen was opened with.
        // The assignment replaces a "title" the member may already have, in the copy only.
        auto member = mode_.tempD;
        member["title"] = title;
        screen->pushScreen(NavigationRegistry::shared().make("RemindMsgVC", {{"member", member}}));
    }
}

// The picker is closed and the status bar restored first, whatever was picked, so a failed
// preparation still leaves the user back in the chat. Anything that is neither a movie nor plain
// data is treated as a picture.
void ChatMorePanel::didFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                  const platform::UIImagePickerInfo& info) {
    picker.dismissViewControllerAnimated(true);
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
    if (info.mediaType == platform::kUTTypeMovie) {
        sendPickedMovie(info.mediaURL);
    } else if (info.mediaType == platform::kUTTypeData) {
        sendPickedFile(info.mediaURL);
    } else {
        sendPickedPicture(info);
    }
}

void ChatMorePanel::imagePickerControllerDidCancel(platform::UIImagePickerController& picker) {
    picker.dismissViewControllerAnimated(true);
    platform::UIApplication::sharedApplication().setStatusBarStyle(platform::UIStatusBarStyle::LightContent);
}

// The user's own movie stays where it is: only the converted copy is sent.
void ChatMorePanel::sendPickedMovie(const std::string& moviePath) {
    auto screen = screen_.lock();
    if (!screen) return;
    // Without a converted file the user gets a two-second notice and no message is made.
    auto converted = chatmedia::convertToMp4(moviePath);
    if (!converted) {
        chat::showTextHUD(screen->view(), "视频无法转换，未发送", 2);
        return;
    }
    screen->sender()->sendMedia(std::make_shared<RVVideoMessageBody>(converted->string(), lastComponent(*converted)));
}

void ChatMorePanel::sendPickedPicture(const platform::UIImagePickerInfo& info) {
    auto screen = screen_.lock();
    if (!screen) return;
    // The extension is lowered so that ".GIF" and ".gif" take the same path. The unsigned char
    // parameter is needed because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    std::string extension = std::filesystem::path(info.referenceURL).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A GIF is saved from its library reference rather than from the decoded image; every other
    // picture is saved from the decoded image.
    auto saved = extension == ".gif" ? chatmedia::saveGifToDocument(info.referenceURL)
                                     : chatmedia::saveToDocument(info.originalImage);
    if (!saved) return;
    screen->sender()->sendMedia(std::make_shared<RVImageMessageBody>(saved->string(), lastComponent(*saved)));
}

// A copy in the caches directory goes, under the file's own name.
void ChatMorePanel::sendPickedFile(const std::string& path) {
    auto screen = screen_.lock();
    if (!screen) return;
    const std::filesystem::path source(path);
    // The += joins text without a path separator, where / would start a new component. If the
    // caches path ends in "N" and the source is "report.pdf", the copy's name ends in
    // "N_report.pdf", keeping the extension.
    const auto copy = std::filesystem::path(chat::cachesFileNamedNow("")) += "_" + lastComponent(source);
    std::error_code error;
    std::filesystem::create_directories(copy.parent_path(), error);
    // The directory step's error is not looked at on its own: if the directory is missing, the
    // copy fails too and returns false. With the error_code overload a failed copy reports through
    // that result instead of throwing.
    if (!std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, error)) {
        chat::showTextHUD(screen->view(), "文件无法读取，未发送", 2);
        return;
    }
    // The body takes the path of the copy but the source's own name, so the prefix added for the
    // cache does not appear as the file's name.
    screen->sender()->sendMedia(std::make_shared<RVFileMessageBody>(copy.string(), lastComponent(source)));
}
