/*
 * Shows the current member's tags and lets the user switch the changeable ones. viewDidLoad sends
 * the list request and builds the fixed part of the screen; the reply fills in the texts and
 * creates the tag labels. From then on tagArray and tagLabels run in parallel, and a position in
 * one is the same tag in the other. A tap changes model, label and count at once and sends the
 * change without waiting for the answer.
 */
#include "app/records/MemberTagVC.h"

#include "app/core/MemberInfo.h"
#include "app/core/UserInfo.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIGestureRecognizer.h"

using namespace platform;

namespace {

// A tag without a "selected" value compares unequal to 1 and so counts as off.
bool isSwitchedOn(const MemberTagModel& tag) { return tag.selected == 1; }

// The text without its last character (a whole UTF-8 sequence).
std::string withoutLastCharacter(std::string text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) break;
    }
    return text;
}

}  // namespace

std::string MemberTagVC::systemTagText(const ModelList<MemberTagModel>& fixed) {
    std::string text = TextConstants::system() + TextConstants::tag() + "：";
    for (const auto& tag : fixed) text += tag->content.value_or("") + "，";
    // Cuts the comma after the last tag or, without any tags, the colon of the heading.
    return withoutLastCharacter(std::move(text));
}

std::string MemberTagVC::countText(std::int64_t count) {
    return TextConstants::total() + std::to_string(count) + TextConstants::unitPiece() + TextConstants::tag();
}

// Places the labels from left to right and starts a new row when a label plus its gap reaches the
// width, so the trailing gap counts too. With a width of 300 and three labels of 100 by 30, the
// first two start at 0 and 112; the third would end at 224 + 100 + 12 = 336, so it goes to x 0, y
// 30 + 12 = 42. The height is then 42 + 30 = 72.
MemberTagVC::Flow MemberTagVC::flowLayout(const std::vector<CGSize>& sizes, double width) {
    Flow flow;
    double x = 0, y = 0, previousHeight = 0;
    for (const CGSize& size : sizes) {
        CGRect frame = CGRectMake(x, y, size.width, size.height);
        double next = x + size.width + kGap;
        if (next >= width) {
            // The row step is the height of the label placed just before.
            y += previousHeight + kGap;
            frame.origin = {0, y};
            next = size.width + kGap;
        }
        x = next;
        previousHeight = size.height;
        flow.frames.push_back(frame);
    }
    flow.height = y + previousHeight;
    return flow;
}

void MemberTagVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    memberTagBL = records::MemberTagBL::make();
    // Set before the request goes out, since the business logic passes the list on only to a
    // delegate it has.
    memberTagBL->setDelegate(selfAs<MemberTagVC>());
    // Without a current patient or a branch store nothing is asked.
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    auto branchStoreId = UserInfo::sharedInstance().branchStoreId();
    const bool asked = patientId && branchStoreId;
    if (asked) memberTagBL->listMemberTagModel(*patientId, *branchStoreId);
    // Creates the labels and the line that the list reply writes to and anchors on, so they must
    // exist before that reply is handled.
    initView();
    if (asked) LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

// Stacks the views from the top, with the top of one tied to the bottom of the one before: count,
// fixed tags, line. The tag container is later hung below the line, so a fixed-tag text that wraps
// onto more rows pushes everything under it down.
void MemberTagVC::initView() {
    setNavTitle(TextConstants::memberTag());
    hideTabBar();
    auto root = view();
    scrollView = std::make_shared<UIScrollView>();
    root->addSubview(scrollView);
    scrollView->constraints()
        .top(root->topAnchor())
        .left(root->leftAnchor())
        .right(root->rightAnchor())
        .height(Constants::CONTENT_HEIGHT());

    labelTotalCount = std::make_shared<UILabel>();
    labelTotalCount->setText(countText(0));
    labelTotalCount->setTextColor(ColorConstants::color4());
    labelTotalCount->setFont(FontConstants::font13());
    scrollView->addSubview(labelTotalCount);
    labelTotalCount->constraints().top(scrollView->topAnchor(), 15).left(scrollView->leftAnchor(), 15);

    labelSystemTag = std::make_shared<HMLabel>();
    // 0 means no limit on the number of rows.
    labelSystemTag->setNumberOfLines(0);
    labelSystemTag->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    labelSystemTag->setTextColor(ColorConstants::color4());
    labelSystemTag->setFont(FontConstants::font13());
    scrollView->addSubview(labelSystemTag);
    labelSystemTag->constraints()
        .top(labelTotalCount->bottomAnchor(), 15)
        .left(scrollView->leftAnchor(), 15)
        .width(Constants::SCREEN_WIDTH() - 30);

    line = std::make_shared<UIView>();
    line->setBackgroundColor(uicolor::color5());
    scrollView->addSubview(line);
    line->constraints()
        .top(labelSystemTag->bottomAnchor(), 15)
        .left(scrollView->leftAnchor(), 15)
        .height(0.5)
        .width(Constants::SCREEN_WIDTH() - 30);
}

void MemberTagVC::listMemberTagModelFinished(const ModelList<MemberTagModel>& changeable,
                                             const ModelList<MemberTagModel>& fixed) {
    labelSystemTag->setText(systemTagText(fixed));
    // Stored before initCustomTagView runs, which builds its labels from this array.
    tagArray = changeable;
    for (const auto& tag : tagArray)
        if (isSwitchedOn(*tag)) ++selectedCount;
    labelTotalCount->setText(countText(selectedCount));
    initCustomTagView();
    LoadingView::shareInstance()->hideView();
}

void MemberTagVC::initCustomTagView() {
    const double width = Constants::SCREEN_WIDTH() - 30;
    // The height of 500 is provisional; the constraints below set the one that flowLayout works
    // out.
    tagContainer = std::make_shared<UIView>(CGRectMake(15, 15, width, 500));
    // The screen owns the labels, these own their recognizers and those own the closures, so a
    // strong capture would keep the screen alive.
    std::weak_ptr<MemberTagVC> weakSelf = selfAs<MemberTagVC>();
    std::vector<CGSize> sizes;
    for (std::size_t position = 0; position < tagArray.size(); ++position) {
        const MemberTagModel& tag = *tagArray[position];
        auto label =
            std::make_shared<TagLabel>(tag.name.value_or(""), tag.content.value_or(""), tag.selected.value_or(0));
        label->setSwitchedOn(isSwitchedOn(tag));
        label->setTag(static_cast<int>(position));
        label->setUserInteractionEnabled(true);
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget([weakSelf, position](UIGestureRecognizer&) {
            if (auto self = weakSelf.lock()) self->tagLabelClickAction(static_cast<int>(position));
        });
        label->addGestureRecognizer(tap);
        // Sizes the label so that its frame can be measured. Placing waits for a second loop,
        // because flowLayout takes the sizes of all labels together.
        label->setSize();
        sizes.push_back(label->frame().size);
        tagLabels.push_back(label);
    }
    const Flow flow = flowLayout(sizes, width);
    for (std::size_t position = 0; position < tagLabels.size(); ++position) {
        tagLabels[position]->setFrame(flow.frames[position]);
        tagContainer->addSubview(tagLabels[position]);
    }
    scrollView->addSubview(tagContainer);
    tagContainer->constraints()
        .top(line->bottomAnchor(), 15)
        .left(scrollView->leftAnchor(), 15)
        .width(width)
        .height(flow.height);
}

void MemberTagVC::tagLabelClickAction(int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= tagArray.size()) return;
    const auto at = static_cast<std::size_t>(position);
    MemberTagModel& tag = *tagArray[at];
    // Only a "selected" of exactly 0 switches on; 1, another number or a missing value switches
    // off. This differs from isSwitchedOn, which looks for 1.
    const bool switchOn = tag.selected == 0;
    tag.selected = switchOn ? 1 : 0;
    tagLabels[at]->setSwitchedOn(switchOn);
    auto patientId = MemberInfo::sharedMemberInfo().memberCurrentPatientId();
    auto branchStoreId = UserInfo::sharedInstance().branchStoreId();
    // Without a patient or branch store nothing is sent, but the change on the screen stands.
    if (patientId && branchStoreId) {
        const std::string name = tag.name.value_or("");
        if (switchOn)
            memberTagBL->saveMemberTagModel(*patientId, *branchStoreId, name);
        else
            memberTagBL->deleteMemberTagModel(*patientId, *branchStoreId, name);
    }
    selectedCount += switchOn ? 1 : -1;
    labelTotalCount->setText(countText(selectedCount));
}

// Nothing is left to do here or after a deletion: tagLabelClickAction has already updated the
// model, the label and the count. The base class still requires both methods.
void MemberTagVC::saveMemberTagModelFinished() {}

void MemberTagVC::deleteMemberTagModelFinished() {}
