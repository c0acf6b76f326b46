#pragma once
// The missions screen ("任务"): under "当月任务", one row per task of the
// signed-in staff member, 50 points high from 43 down: the description, the
// progress ("2/5", never beyond the target) and the reward ("+20积分").
// Without tasks the header stands alone. The loading overlay comes with
// every appearance and goes with the list, with a refused reply (its toast),
// or after a failed connection with its own time-out ("请求超时"). The tab
// bar is hidden while the screen is on the stack.

#include "app/income/MissionBL.h"
#include "app/screens/BaseViewController.h"
#include "app/ui/controls/HMButton.h"

#include <memory>
#include <vector>

class MissionVC : public BaseViewController, public MissionBLDelegate {
public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void listMissionFinished(const ModelList<MissionModel>& missions) override;

    std::vector<std::shared_ptr<HMButton>> rows;

private:
    void initView();
    std::shared_ptr<HMButton> initMissionButton(const MissionModel& mission, double top, bool addLine);

    std::shared_ptr<MissionBL> missionBL_;
};
