/*
 * Fills a table with lessons page by page and, on the home class, turns a carousel of recommended
 * lessons above it. Replies arrive in listLessonFinished, which extends the two lists that the
 * table callbacks and pictureGallery read. The page control's currentPage is the carousel's record
 * of its position: a build resets it, scrollViewDidScroll updates it, and nextImage and
 * toSectionVC read it. Row taps and carousel taps both end in openSections.
 */
#include "app/learning/LessonVC.h"

#include "app/learning/LessonCell.h"
#include "app/learning/LessonPicture.h"
#include "app/learning/SectionVC.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/DelayedTask.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/ImageViewLoading.h"
#include "app/ui/controls/HMLabel.h"
#include "app/ui/refresh/ScrollViewRefresh.h"
#include "app/ui/refresh/TimedRefresh.h"
#include "app/ui/util/TextConstants.h"
#include "platform/ui/UIImageView.h"

using namespace platform;

LessonVC::LessonVC() : lessonTable_(std::make_shared<UITableView>(CGRect{}, UITableViewStyle::Plain)) {}

// The timer runs on the shared main loop and not in this object, so it has to be stopped here.
LessonVC::~LessonVC() { removeTimer(); }

bool LessonVC::hasCarousel() const { return firstClass_ == TextConstants::tabHome(); }

void LessonVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
    lessonBL_ = LessonBL::make();
    // The delegate is set before the first request, so that its reply finds a receiver.
    lessonBL_->setDelegate(selfAs<LessonVC>());
    lessonBL_->listLesson(firstClass_, 1, size_);
    setupRefresh();
}

void LessonVC::initView() {
    const double width = Constants::SCREEN_WIDTH();
    lessonTable_->setFrame(CGRectMake(0, 0, width, Constants::SCREEN_HEIGHT() - 149));
    lessonTable_->setBackgroundColor(ColorConstants::colorBg());
    lessonTable_->setDataSource(selfAs<LessonVC>());
    lessonTable_->setTableDelegate(selfAs<LessonVC>());
    lessonTable_->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    lessonTable_->registerClass(LessonCell::kReuseIdentifier,
                                [](const std::string& identifier) { return LessonCell::make(identifier); });
    view()->addSubview(lessonTable_);
    // On other classes the scroll view and the page control stay null, so code that touches them
    // must be reached only when hasCarousel() holds. The class therefore has to be set before the
    // view loads and not switched to the home class later.
    if (!hasCarousel()) return;

    recommendScrollView_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, width, kCarouselHeight));
    lessonTable_->setTableHeaderView(recommendScrollView_);
    recommendPageControl_ = std::make_shared<UIPageControl>();
    recommendPageControl_->dotImage = UIImage::imageNamed("Dot");
    recommendPageControl_->currentDotImage = UIImage::imageNamed("DotPre");
    recommendPageControl_->dotMargin = 2;
}

void LessonVC::setupRefresh() {
    // Weak, because this screen owns the table the handlers are attached to; a strong capture
    // would tie the two in a cycle.
    std::weak_ptr<LessonVC> weakSelf = selfAs<LessonVC>();
    refresh::addTimedHeader(lessonTable_, [weakSelf] {
        if (auto self = weakSelf.lock()) self->refresh();
    });
    refresh::addTimedFooter(lessonTable_, [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->loadMore();
        // The table shows the rows as they stand when the footer closes.
        std::weak_ptr<UITableView> weakTable = self->lessonTable_;
        delay(1, [weakTable] {
            if (auto table = weakTable.lock()) table->reloadData();
        });
    });
}

// The table is not reloaded here, so until the reply comes it can still show rows that lessonData_
// no longer has. The callbacks below check their index for that reason. The page counter also
// keeps its old value until the reply.
void LessonVC::refresh() {
    removeTimer();
    refresh::setFooterHidden(*lessonTable_, false);
    lessonData_.clear();
    recommendLessonData_.clear();
    lessonBL_->listLesson(firstClass_, 1, size_);
}

void LessonVC::loadMore() { lessonBL_->listLesson(firstClass_, currentPage_ + 1, size_); }

void LessonVC::listLessonFinished(const ModelList<LessonModel>& lessons, const ModelList<LessonModel>& recommended,
                                  const Page& page) {
    lessonData_.insert(lessonData_.end(), lessons.begin(), lessons.end());
    lessonTable_->reloadData();
    currentPage_ = page.currentPage;
    if (!page.hasNextPage) refresh::setFooterHidden(*lessonTable_, true);
    recommendLessonData_.insert(recommendLessonData_.end(), recommended.begin(), recommended.end());
    // Runs after any reply while recommended lessons are held, so a next-page reply also rebuilds
    // the carousel and takes it back to its first picture. With 3 lessons held and 2 more
    // received, the new build has 5 pages.
    if (!recommendLessonData_.empty() && hasCarousel()) pictureGallery();
}

int LessonVC::numberOfRowsInSection(UITableView&, int) { return static_cast<int>(lessonData_.size()); }

std::shared_ptr<UITableViewCell> LessonVC::cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<LessonCell>(
        tableView.dequeueReusableCellWithIdentifier(LessonCell::kReuseIdentifier, indexPath));
    if (!cell) cell = LessonCell::make();
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond the list, possible just after a pull-down has emptied it, leaves the cell's
    // content as it was.
    if (row < lessonData_.size()) cell->configureCell(lessonData_[row]);
    // Adding to the row instead of subtracting from the size keeps an empty list from wrapping
    // round to a huge unsigned number. Both branches set the divider, because a reused cell still
    // has the colour of its former row.
    if (row + 1 == lessonData_.size()) {
        cell->removeLine();
    } else {
        cell->addLine();
    }
    cell->setSelectionStyle(UITableViewCellSelectionStyle::Default);
    return cell;
}

std::optional<CGFloat> LessonVC::heightForRowAtIndexPath(UITableView&, NSIndexPath) { return LessonCell::kHeight; }

void LessonVC::didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    // Done before the gate, so that the row does not stay highlighted when the gate refuses.
    tableView.deselectRowAtIndexPath(indexPath, false);
    if (!isAudit()) return;
    // The lesson the row shows, also while a pull-down has emptied the list
    // and the table has not been reloaded yet.
    auto cell = std::dynamic_pointer_cast<LessonCell>(tableView.cellForRowAtIndexPath(indexPath));
    if (cell) cell->setSelected(false);
    openSections(cell ? cell->lessonModel() : nullptr);
}

void LessonVC::openSections(const std::shared_ptr<LessonModel>& lesson) {
    auto sections = std::make_shared<SectionVC>();
    // Has to come before the push, since SectionVC reads the lesson while its view loads. A null
    // lesson is accepted there and replaced by a default one.
    sections->setLessonModel(lesson);
    pushTo(sections);
}

void LessonVC::pictureGallery() {
    // What an earlier build laid stops and goes.
    removeTimer();
    // Walks a copy of the list, because removeFromSuperview changes the scroll view's own subviews
    // during the loop.
    for (const auto& page : std::vector<std::shared_ptr<UIView>>(recommendScrollView_->subviews())) {
        page->removeFromSuperview();
    }
    if (recommendTap_) recommendScrollView_->removeGestureRecognizer(recommendTap_);

    const double w = recommendScrollView_->bounds().width();
    const auto n = recommendLessonData_.size();
    for (std::size_t index = 0; index < n; ++index) addCarouselPage(index, *recommendLessonData_[index]);
    recommendScrollView_->setShowsHorizontalScrollIndicator(false);
    // The zero height leaves nothing to scroll vertically, so that vertical drags are left to the
    // table.
    recommendScrollView_->setContentSize({w * static_cast<double>(n), 0});
    recommendScrollView_->setPagingEnabled(true);
    recommendScrollView_->setDelegate(selfAs<LessonVC>());
    recommendScrollView_->setContentOffset({0, 0});

    // Seven points a page, less the margin after the last dot: 3 pages give 7 * 3 - 2 = 19. The
    // frame's right edge lies 15 points from the screen's edge.
    const double dotsWidth = 7.0 * static_cast<double>(n) - 2;
    recommendPageControl_->numberOfPages = static_cast<int>(n);
    recommendPageControl_->currentPage = 0;
    recommendPageControl_->setFrame(
        CGRectMake(Constants::SCREEN_WIDTH() - dotsWidth - 15, kCarouselHeight - 19, dotsWidth, 5));
    // The dots belong to the table and not to the scroll view, so they stay in place while the
    // pictures slide under them. They survive a rebuild and are added only once.
    if (!recommendPageControl_->superview()) lessonTable_->addSubview(recommendPageControl_);

    addTimer();
    recommendTap_ = std::make_shared<UITapGestureRecognizer>();
    std::weak_ptr<LessonVC> weakSelf = selfAs<LessonVC>();
    recommendTap_->addTarget([weakSelf](UIGestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->toSectionVC();
    });
    recommendScrollView_->addGestureRecognizer(recommendTap_);
}

void LessonVC::addCarouselPage(std::size_t index, const LessonModel& lesson) {
    const double w = recommendScrollView_->bounds().width();
    const double h = recommendScrollView_->bounds().height();
    auto page = std::make_shared<UIImageView>();
    // Pages lie side by side: at a width of 320, index 2 starts at x = 640.
    page->setFrame(CGRectMake(w * static_cast<double>(index), 0, w, h));
    setImageWithURL(page, largeLessonPictureURL(lesson), UIImage::imageNamed("Logo"));

    auto shadow = std::make_shared<UIImageView>(UIImage::imageNamed("KnowledgeShadow"));
    const double shadowHeight = shadow->intrinsicContentSize().height;
    shadow->setFrame(CGRectMake(0, h - shadowHeight, w, shadowHeight));
    page->addSubview(shadow);

    auto name = std::make_shared<HMLabel>(FontConstants::font14(), ColorConstants::color2());
    name->setFrame(CGRectMake(15, h - 24, w * 4 / 5, 14));
    name->setText(lesson.lessonName.value_or(""));
    page->addSubview(name);
    recommendScrollView_->addSubview(page);
}

void LessonVC::addTimer() {
    // A strong capture would let the timer keep the screen alive, and the destructor that stops
    // the timer would not run.
    std::weak_ptr<LessonVC> weakSelf = selfAs<LessonVC>();
    timer_ = MainLoop::shared().scheduleRepeating(kCarouselInterval, [weakSelf] {
        if (auto self = weakSelf.lock()) self->nextImage();
    });
}

// Also reached when no timer was ever started, as on a class without a carousel.
void LessonVC::removeTimer() { timer_.invalidate(); }

void LessonVC::nextImage() {
    const int count = static_cast<int>(recommendLessonData_.size());
    const int shown = recommendPageControl_->currentPage;
    // With 3 pages, 0 goes to 1, 1 to 2, and 2 back to 0; an empty list gives 0. The page control
    // is not touched here: it follows through scrollViewDidScroll as the offset moves.
    const int next = shown >= count - 1 ? 0 : shown + 1;
    recommendScrollView_->setContentOffset({next * recommendScrollView_->bounds().width(), 0}, true);
}

void LessonVC::scrollViewDidScroll(UIScrollView& scrollView) {
    // The table is a scroll view with this same delegate, so its own scrolling arrives here too
    // and must not move the dots.
    if (!hasCarousel() || &scrollView != recommendScrollView_.get()) return;
    const double w = scrollView.bounds().width();
    // Adding half a width switches the dot when a page is half in view: at a width of 320, offset
    // 150 gives 310 / 320, page 0, and offset 170 gives 330 / 320, page 1.
    recommendPageControl_->currentPage = static_cast<int>((w / 2 + scrollView.contentOffset().x) / w);
}

void LessonVC::toSectionVC() {
    if (!isAudit()) return;
    const auto index = static_cast<std::size_t>(recommendPageControl_->currentPage);
    // After a pull-down the old pictures stay on screen while their list is already empty; a tap
    // in that time does nothing.
    if (index >= recommendLessonData_.size()) return;
    openSections(recommendLessonData_[index]);
}
