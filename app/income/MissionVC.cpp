/*
 * Asks for the task list once, when the view loads, and builds one button row per task when the
 * reply comes. The request goes through MissionBL to the shared engine, and the result returns as
 * listMissionFinished. Rows are placed by fixed frames below the header, not by a table.
 */
#include "app/income/MissionVC.h"

#include "app/income/IncomeTexts.h"
#include "app/ui/ColorConstants.h"
#include "app/ui/Constants.h"
#include "app/ui/FontConstants.h"
#include "app/ui/LoadingView.h"
#include "app/ui/util/TextConstants.h"

using namespace platform;

void MissionVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    initView();
    missionBL_ = MissionBL::make();
    // The delegate must be in place before the request, since MissionBL hands the result only to
    // the delegate it finds when the reply arrives.
    missionBL_->setDelegate(selfAs<MissionVC>());
    missionBL_->listMission(userInfo().userId().value_or(""));
}

void MissionVC::initView() {
    setNavTitle(TextConstants::mission());
    hideTabBar();
    auto header = std::make_shared<HMLabel>(FontConstants::font13(), ColorConstants::color4());
    header->setText(TextConstants::monthMission());
    view()->addSubview(header);
    header->constraints().top(view()->topAnchor(), 15).left(view()->leftAnchor(), 15);
}

void MissionVC::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    LoadingView::shareInstance()->showInViewWithDefaultDelayMinute(view());
}

void MissionVC::listMissionFinished(const ModelList<MissionModel>& missions) {
    // Rows are added without removing earlier ones, which fits because the list is requested only
    // once, in viewDidLoad.
    for (std::size_t i = 0; i < missions.size(); ++i) {
        if (!missions[i]) continue;
        // The top follows from the index in the list: the third task (i = 2) starts at 43 + 100 =
        // 143. A skipped empty record therefore leaves its 50 points blank. The last index gets no
        // separator.
        rows.push_back(initMissionButton(*missions[i], 43 + 50 * static_cast<double>(i), i + 1 < missions.size()));
    }
    LoadingView::shareInstance()->hideView();
}

std::shared_ptr<HMButton> MissionVC::initMissionButton(const MissionModel& mission, double top, bool addLine) {
    auto row = std::make_shared<HMButton>();
    row->setBackgroundColor(ColorConstants::color2());
    row->setFrame(CGRectMake(0, top, Constants::SCREEN_WIDTH(), 50));
    view()->addSubview(row);

    auto content = std::make_shared<HMLabel>(UIFont::systemFontOfSize(14), ColorConstants::color3());
    content->setText(mission.content.value_or(""));
    row->addSubview(content);
    content->constraints().top(row->topAnchor(), 10).left(row->leftAnchor(), 15);

    auto progress = std::make_shared<HMLabel>(UIFont::systemFontOfSize(13), ColorConstants::color4());
    progress->setText(income::missionProgress(mission));
    row->addSubview(progress);
    progress->constraints().bottom(row->bottomAnchor(), -7).left(row->leftAnchor(), 15);

    auto reward = std::make_shared<HMLabel>(UIFont::systemFontOfSize(13), ColorConstants::color4());
    // A task without a reward figure shows "+0" before the unit.
    reward->setText("+" + std::to_string(mission.point.value_or(0)) + TextConstants::point());
    reward->setTextAlignment(NSTextAlignment::Center);
    row->addSubview(reward);
    reward->constraints().top(row->topAnchor(), 0).height(50).right(row->rightAnchor(), -15);

    if (addLine) row->addLine();
    return row;
}
