#pragma once
// The sections of one lesson: the lesson's picture and name as the table's
// header, one row per section with its reader count beside the eye, and a
// tap opening the section's web page under its title. The list is asked for
// once, when the view loads; the rows of each answer follow those before.

#include "app/core/models/LearningModels.h"
#include "app/learning/SectionBL.h"
#include "app/screens/BaseViewController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UITableView.h"

#include <memory>

class SectionVC : public BaseViewController,
                  public SectionBLDelegate,
                  public platform::UITableViewDataSource,
                  public platform::UITableViewDelegate {
public:
    static constexpr double kHeaderHeight = 145;

    SectionVC();

    const std::shared_ptr<LessonModel>& lessonModel() const { return lessonModel_; }
    // Set by the opener before the view loads.
    void setLessonModel(std::shared_ptr<LessonModel> lesson) { lessonModel_ = std::move(lesson); }
    const std::shared_ptr<platform::UITableView>& sectionTable() const { return sectionTable_; }
    const ModelList<SectionModel>& sectionData() const { return sectionData_; }
    const std::shared_ptr<platform::UIImageView>& imageView() const { return imageView_; }

    void viewDidLoad() override;

    void listSectionFinished(const ModelList<SectionModel>& sections) override;

    int numberOfRowsInSection(platform::UITableView& tableView, int section) override;
    std::shared_ptr<platform::UITableViewCell> cellForRowAtIndexPath(platform::UITableView& tableView,
                                                                     platform::NSIndexPath indexPath) override;
    std::optional<platform::CGFloat> heightForRowAtIndexPath(platform::UITableView& tableView,
                                                             platform::NSIndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::UITableView& tableView, platform::NSIndexPath indexPath) override;

private:
    void initView();

    std::shared_ptr<SectionBL> sectionBL_;
    std::shared_ptr<platform::UITableView> sectionTable_;
    ModelList<SectionModel> sectionData_;
    std::shared_ptr<LessonModel> lessonModel_;
    std::shared_ptr<platform::UIImageView> imageView_;
};
