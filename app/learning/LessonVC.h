#pragma once
// The lessons of one knowledge class, ten to a page, with pull-down refresh
// and pull-up loading of the next page. The page counter is the page the
// server reported last; a pull-up asks for the one after it. A pull-down
// stops the carousel, shows the load-more footer again, empties the lessons
// and the recommended lessons at once and asks for page 1. Every reply's
// lessons and recommended lessons are appended; a reply without a next page
// hides the footer. On the "首页" class the table's header is a carousel of
// the recommended lessons received: it turns every 5 seconds on the main
// loop, its page control follows it, and a tap opens the shown lesson. Each
// build of the carousel replaces the pages, the tap recogniser and the timer
// of the one before. A lesson row or the carousel opens the lesson's
// sections after the audit gate.

#include "app/core/models/LearningModels.h"
#include "app/learning/LessonBL.h"
#include "app/screens/BaseViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/UIGestureRecognizer.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UITableView.h"

#include <cstdint>
#include <memory>
#include <string>

class LessonVC : public BaseViewController,
                 public LessonBLDelegate,
                 public platform::UITableViewDataSource,
                 public platform::UITableViewDelegate {
public:
    static constexpr double kCarouselHeight = 145;
    static constexpr double kCarouselInterval = 5;  // seconds

    LessonVC();
    ~LessonVC() override;

    const std::string& firstClass() const { return firstClass_; }
    void setFirstClass(std::string firstClass) { firstClass_ = std::move(firstClass); }
    // Whether this page has the carousel of recommended lessons ("首页").
    bool hasCarousel() const;

    const std::shared_ptr<platform::UITableView>& lessonTable() const { return lessonTable_; }
    const ModelList<LessonModel>& lessonData() const { return lessonData_; }
    const ModelList<LessonModel>& recommendLessonData() const { return recommendLessonData_; }
    const std::shared_ptr<platform::UIScrollView>& recommendScrollView() const { return recommendScrollView_; }
    const std::shared_ptr<platform::UIPageControl>& recommendPageControl() const { return recommendPageControl_; }
    int64_t currentPage() const { return currentPage_; }

    void viewDidLoad() override;

    // LessonBLDelegate
    void listLessonFinished(const ModelList<LessonModel>& lessons, const ModelList<LessonModel>& recommended,
                            const Page& page) override;

    // The table.
    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;
    // The carousel's page control follows the carousel.
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;

private:
    void initView();
    void setupRefresh();
    void refresh();
    void loadMore();
    void pictureGallery();
    void addCarouselPage(std::size_t index, const LessonModel& lesson);
    void addTimer();
    void removeTimer();
    void nextImage();
    void toSectionVC();
    void openSections(const std::shared_ptr<LessonModel>& lesson);

    std::shared_ptr<LessonBL> lessonBL_;
    std::shared_ptr<platform::UIScrollView> recommendScrollView_;
    std::shared_ptr<platform::UIPageControl> recommendPageControl_;
    std::shared_ptr<platform::UITapGestureRecognizer> recommendTap_;
    platform::MainLoop::TimerHandle timer_;
    ModelList<LessonModel> recommendLessonData_;
    std::shared_ptr<platform::UITableView> lessonTable_;
    ModelList<LessonModel> lessonData_;
    int64_t currentPage_ = 1;
    int64_t size_ = 10;
    std::string firstClass_;
};
