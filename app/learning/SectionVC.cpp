/*
 * Shows a lesson's header picture and its sections, and opens a section's web page on a tap. The
 * lesson must be set before viewDidLoad, which builds the header from it, registers for replies
 * and then sends the request. Replies extend sectionData_ and reload the table; from then on each
 * cell carries its own section, and the tap handler reads it from there.
 */
#include "app/learning/SectionVC.h"

#include "app/learning/LessonPicture.h"
#include "app/learning/SectionCell.h"
#include "app/screens/WebVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/controls/HMLabel.h"
#include "platform/net/URLQuery.h"

using namespace platform;

SectionVC::SectionVC() : sectionTable_(std::make_shared<UITableView>(CGRect{}, UITableViewStyle::Plain)) {}

void SectionVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
    sectionBL_ = SectionBL::make();
    sectionBL_->setDelegate(selfAs<SectionVC>());
    // A screen opened without a lesson still asks, with an empty id.
    sectionBL_->listSection(lessonModel_ ? lessonModel_->id.value_or("") : "");
}

void SectionVC::initView() {
    const double width = Constants::SCREEN_WIDTH();
    // Working on a copy, or on a default lesson when none was set, lets the title and name fall
    // back to empty text without null checks further down.
    const LessonModel lesson = lessonModel_ ? *lessonModel_ : LessonModel{};
    setNavTitle(lesson.firstClass.value_or(""));
    hideTabBar();

    sectionTable_->setFrame(view()->frame());
    sectionTable_->setBackgroundColor(ColorConstants::colorBg());
    sectionTable_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    sectionTable_->registerClass(SectionCell::kReuseIdentifier,
                                 [](const std::string& identifier) { return SectionCell::make(identifier); });
    sectionTable_->setDataSource(selfAs<SectionVC>());
    sectionTable_->setTableDelegate(selfAs<SectionVC>());
    view()->addSubview(sectionTable_);

    imageView_ = std::make_shared<UIImageView>();
    imageView_->setFrame(CGRectMake(0, 0, width, kHeaderHeight));
    setImageWithURL(imageView_, URLQuery::encodeQueryAllowed(largeLessonPictureURL(lesson)), UIImage::imageNamed("Logo"));
    sectionTable_->setTableHeaderView(imageView_);
    if (auto shadowImage = UIImage::imageNamed("KnowledgeShadow")) {
        auto shadow = std::make_shared<UIImageView>(shadowImage);
        const double shadowHeight = shadowImage->size().height;
        // Lies along the picture's bottom edge and is added before the name, so that the name is
        // drawn over it.
        shadow->setFrame(CGRectMake(0, kHeaderHeight - shadowHeight, width, shadowHeight));
        imageView_->addSubview(shadow);
        auto name = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color2());
        // 121 is the header height of 145 less 24, which puts the name where the carousel has it,
        // 10 points above the bottom edge.
        name->setFrame(CGRectMake(15, 121, width * 4 / 5, 14));
        name->setText(lesson.lessonName.value_or(""));
        imageView_->addSubview(name);
    }
}

void SectionVC::listSectionFinished(const ModelList<SectionModel>& sections) {
    sectionData_.insert(sectionData_.end(), sections.begin(), sections.end());
    // The whole table is reloaded, so that the row that was last until now also gets its divider
    // back.
    sectionTable_->reloadData();
}

int SectionVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(sectionData_.size()); }

std::shared_ptr<UITableViewCell> SectionVC::cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<SectionCell>(
        tableView.dequeueReusableCellWithIdentifier(SectionCell::kReuseIdentifier, indexPath));
    if (!cell) cell = SectionCell::make();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Guards the index into the list; a cell for a row outside it is returned unconfigured.
    if (row < sectionData_.size()) {
        cell->configureCell(sectionData_[row]);
        cell->setSelectionStyle(UITableViewCellSelectionStyle::Default);
        // For 4 sections only row 3 meets this. The other branch is needed because a reused cell
        // may have had its divider removed.
        if (row + 1 == sectionData_.size()) {
            cell->removeLine();
        } else {
            cell->addLine();
        }
    }
    return cell;
}

std::optional<CGFloat> SectionVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return SectionCell::kHeight; }

void SectionVC::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<SectionCell>(tableView.cellForRowAtIndexPath(indexPath));
    // Taken from the cell, so that the page opened is the one the tapped row shows. It is null
    // when the table returns no such cell or the cell was never configured, and then nothing
    // opens.
    const auto section = cell ? cell->sectionModel() : nullptr;
    if (!section) return;
    auto web = std::make_shared<WebVC>();
    web->barTitle = section->title.value_or("");
    web->url = section->linkUrl;
    tableView.deselectRowAtIndexPath(indexPath, false);
    pushTo(web);
}
